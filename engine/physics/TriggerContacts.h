#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Collider2D;

// Two colliders that overlap now, at least one a trigger; `first` is the older one.
struct TouchingPair {
    Collider2D* first;
    Collider2D* second;
    int64_t firstId;  // creation ids, the sort key
    int64_t secondId;
    uint32_t firstEntry;  // the colliders' world entries when the pair was found
    uint32_t secondEntry;

    bool operator<(const TouchingPair& o) const {
        return firstId < o.firstId || (firstId == o.firstId && secondId < o.secondId);
    }
};

// The trigger contacts that are open, and the enter / exit messages when they change.
//
// Every behaviour that got OnTriggerEnter2D(other) gets exactly one OnTriggerExit2D(other)
// later, unless it stopped being active and enabled meanwhile, and never an exit without the
// enter. Callbacks may deactivate, disable or destroy anything, including their own object.
class TriggerContacts {
public:
    // Takes the pairs touching after this step (sorted by the pairs' creation ids): closes the
    // contacts that are gone, then opens the new ones.
    void Update(const std::vector<TouchingPair>& touching);
    // A collider leaving the world closes its contacts at once: both objects hear the exit,
    // except an object that is itself deactivating or being destroyed.
    void CloseAll(Collider2D* collider);
    void Clear();
    // Room for this many open contacts, and as many opening or closing in one step.
    void Reserve(size_t contacts);

private:
    struct Contact {
        Collider2D* first;
        Collider2D* second;
        int64_t firstId;
        int64_t secondId;
        bool firstEntered = false;
        bool secondEntered = false;
        bool open = true;
    };

    void Close(size_t index);
    void Open(const TouchingPair& pair);
    void Compact();

    std::vector<Contact> contacts_;  // sorted by pair ids between updates
    size_t sortedCount_ = 0;         // the sorted prefix; contacts opened since follow it
    std::vector<Contact> merged_;    // kept to spare an allocation a step
    std::vector<size_t> closing_;
    std::vector<TouchingPair> opening_;
    int dispatching_ = 0;
};

}  // namespace engine
