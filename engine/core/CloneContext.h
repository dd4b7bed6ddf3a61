#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class HandleBase;
class Object;

// Active while Instantiate copies a tree: it notes every handle that gets copied and, once all
// copies exist, points those that referred into the original tree at the matching copy.
class CloneContext {
public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static void Track(HandleBase* handle) {
        if (current_ != nullptr) {
            current_->copied_.push_back(handle);
        }
    }
    void Map(const Object& original, Object& copy);
    // Ends tracking and rewrites the noted handles.
    void Remap();

private:
    static thread_local CloneContext* current_;
    CloneContext* previous_;
    std::vector<HandleBase*> copied_;
    std::unordered_map<uint32_t, Object*> copies_;  // original slot -> copy
};

}  // namespace engine
