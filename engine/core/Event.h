#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

template <class Signature>
class Event;

// A multicast observer list. Handlers run in subscription order. An invoke walks the list as it
// stood when the invoke began: handlers added meanwhile wait for the next invoke, and a handler
// removed meanwhile is not called any more.
template <class... Args>
class Event<void(Args...)> {
public:
    using Token = uint64_t;

    Event() = default;
    // A copied owner (an instantiated object) starts with no observers of its own.
    Event(const Event& /*other*/) {}
    Event& operator=(const Event&) = delete;

    // A bound member is called through its key, without a handler of its own: a subscription
    // made in play (a pooled object woken) allocates nothing once the list has room.
    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Subscribe(Entry{nextToken_++, Key::Of(object, method), {}, &CallMember<T>, true});
    }

    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Key key = Key::Of(object, method);
        Unsubscribe([&](const Entry& e) { return e.key == key; });
    }

    template <class F>
    Token Add(F&& handler) {
        Token token = nextToken_++;
        Subscribe(Entry{token, Key{}, std::function<void(Args...)>(std::forward<F>(handler)),
                        nullptr, true});
        return token;
    }

    void Remove(Token token) {
        Unsubscribe([&](const Entry& e) { return e.token == token; });
    }

    void Clear() {
        for (Entry& e : entries_) {
            e.alive = false;
        }
        added_.clear();
        Compact();
    }

    bool empty() const {
        return std::none_of(entries_.begin(), entries_.end(),
                            [](const Entry& e) { return e.alive; }) &&
               added_.empty();
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry& entry = entries_[i];
            if (!entry.alive) {
                continue;
            }
            if (entry.member != nullptr) {
                entry.member(entry.key, args...);
            } else {
                entry.handler(args...);
            }
        }
        if (--depth_ == 0) {
            Compact();
        }
    }

private:
    // Identity of a bound member handler, so Remove(this, &T::Handler) finds what Add added.
    struct Key {
        const void* object = nullptr;
        const std::type_info* type = nullptr;
        unsigned char method[2 * sizeof(void*)] = {};

        template <class T, class M>
        static Key Of(T* object, M method) {
            static_assert(sizeof(M) <= sizeof(Key::method));
            Key key;
            key.object = object;
            key.type = &typeid(M);
            std::memcpy(key.method, &method, sizeof(M));
            return key;
        }
        bool operator==(const Key& o) const {
            return object != nullptr && object == o.object && *type == *o.type &&
                   std::memcmp(method, o.method, sizeof(method)) == 0;
        }
    };

    using Member = void (*)(const Key& key, Args... args);

    template <class T>
    static void CallMember(const Key& key, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, key.method, sizeof(method));
        (static_cast<T*>(const_cast<void*>(key.object))->*method)(args...);
    }

    struct Entry {
        Token token;
        Key key;
        std::function<void(Args...)> handler;  // unless a bound member
        Member member;
        bool alive;
    };

    void Subscribe(Entry entry) {
        // Appending while invoking could move the handler that is running.
        (depth_ > 0 ? added_ : entries_).push_back(std::move(entry));
    }

    // Like removing a delegate: the most recent matching subscription goes.
    template <class Match>
    void Unsubscribe(Match match) {
        for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
            if (match(*it)) {
                added_.erase(std::next(it).base());
                return;
            }
        }
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->alive && match(*it)) {
                it->alive = false;
                break;
            }
        }
        if (depth_ == 0) {
            Compact();
        }
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
        for (Entry& e : added_) {
            entries_.push_back(std::move(e));
        }
        added_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    Token nextToken_ = 1;
    int depth_ = 0;
};

}  // namespace engine
