#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity = 64>
class InlineFunction;

// A move-only callable kept in its own bytes when it fits in Capacity, on the heap otherwise:
// a tween's property setter and its completion callback are made in play, where std::function
// would allocate for most captures.
template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}  // NOLINT: reads as the empty callable
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& callable) {  // NOLINT: converts like std::function
        if constexpr (std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(callable)) {
                return;  // an empty std::function or a null pointer stays empty
            }
        }
        if constexpr (Fits<D>()) {
            ::new (static_cast<void*>(bytes_)) D(std::forward<F>(callable));
            ops_ = &InlineOps<D>;
        } else {
            ::new (static_cast<void*>(bytes_)) D*(new D(std::forward<F>(callable)));
            ops_ = &HeapOps<D>;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Clear();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Clear(); }

    explicit operator bool() const { return ops_ != nullptr; }
    R operator()(Args... args) { return ops_->call(bytes_, std::forward<Args>(args)...); }

private:
    struct Ops {
        R (*call)(void* bytes, Args&&... args);
        void (*move)(void* to, void* from);  // leaves `from` destroyed
        void (*destroy)(void* bytes);
    };

    template <class D>
    static constexpr bool Fits() {
        // Not asking for a noexcept move: handles copy without throwing yet do not say so.
        return sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t);
    }

    template <class D>
    static constexpr Ops InlineOps{
        [](void* bytes, Args&&... args) -> R {
            return (*static_cast<D*>(bytes))(std::forward<Args>(args)...);
        },
        [](void* to, void* from) {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* bytes) { static_cast<D*>(bytes)->~D(); }};

    template <class D>
    static constexpr Ops HeapOps{
        [](void* bytes, Args&&... args) -> R {
            return (**static_cast<D**>(bytes))(std::forward<Args>(args)...);
        },
        [](void* to, void* from) { ::new (to) D*(*static_cast<D**>(from)); },
        [](void* bytes) { delete *static_cast<D**>(bytes); }};

    void TakeFrom(InlineFunction& other) noexcept {
        if (other.ops_ != nullptr) {
            other.ops_->move(bytes_, other.bytes_);
            ops_ = other.ops_;
            other.ops_ = nullptr;
        }
    }
    void Clear() {
        if (ops_ != nullptr) {
            ops_->destroy(bytes_);
            ops_ = nullptr;
        }
    }

    alignas(std::max_align_t) unsigned char bytes_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
