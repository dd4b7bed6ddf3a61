#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Behaviour;

// Every behaviour of the running scenes, in the order they were attached: the frame loop walks
// it for Start, Update and LateUpdate.
class BehaviourList {
public:
    static void Add(Behaviour* behaviour);
    static void Remove(Behaviour* behaviour);  // leaves a hole until Compact
    static void Compact();
    static void Clear();
    // Room for this many behaviours, twice: one leaving and back before a compaction takes two
    // places.
    static void Reserve(size_t behaviours) { Items().reserve(2 * behaviours); }

    // A behaviour went live, or joined: the next StartPending has something to look for.
    static void NoteStartable() { startable_ = true; }
    static void StartPending();
    static void UpdateAll();
    static void LateUpdateAll();

private:
    static std::vector<Behaviour*>& Items();
    static inline bool holes_ = false;
    static inline bool startable_ = false;
};

}  // namespace engine
