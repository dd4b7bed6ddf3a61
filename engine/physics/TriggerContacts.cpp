/*
 * Turns each step's list of touching pairs into enter and exit messages by comparing it with the
 * contacts held from before. Both lists are sorted by creation ids, so one walk over them finds
 * what ended and what began. Callbacks can re-enter through CloseAll when a collider leaves the
 * world, so contacts are only marked closed while messages go out, and the list is compacted after
 * the outermost dispatch ends.
 */
#include "engine/physics/TriggerContacts.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace engine {
namespace {

enum class Message { Enter, Exit };

// Orders by creation ids, as TouchingPair's own comparison does; the walk in Update and the merge
// in Compact both depend on the two orders agreeing.
template <class Pair>
std::tuple<int64_t, int64_t> Key(const Pair& pair) {
    return {pair.firstId, pair.secondId};
}

// Tells every active, enabled behaviour of the receiver's object; a callback may deactivate
// or destroy that object, after which the remaining behaviours stay silent.
void Notify(Collider2D* receiver, Collider2D* other, Message message) {
    GameObject* object = receiver->gameObject();
    if (object == nullptr || object->IsDestroyed() || !object->activeInHierarchy()) {
        return;
    }
    // The count is taken before any callback, so components appended by one are not told, while
    // the second bound in the loop covers a list that has shrunk.
    const size_t count = object->components().size();
    for (size_t i = 0; i < count && i < object->components().size(); ++i) {
        Behaviour* behaviour = object->components()[i]->AsBehaviour();
        if (behaviour == nullptr || behaviour->IsDestroyed() || !behaviour->isActiveAndEnabled()) {
            continue;
        }
        if (message == Message::Enter) {
            behaviour->OnTriggerEnter2D(other);
        } else {
            behaviour->OnTriggerExit2D(other);
        }
    }
}

}  // namespace

void TriggerContacts::Update(const std::vector<TouchingPair>& touching) {
    closing_.clear();
    opening_.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < contacts_.size() || j < touching.size()) {
        if (j == touching.size()) {
            closing_.push_back(i++);
            continue;
        }
        if (i == contacts_.size()) {
            opening_.push_back(touching[j++]);
            continue;
        }
        // With (1,2) and (3,4) held and (1,2) and (2,5) touching, (1,2) stays as it is, (2,5)
        // opens and (3,4) closes.
        const auto held = Key(contacts_[i]);
        const auto now = Key(touching[j]);
        if (held < now) {
            closing_.push_back(i++);
        } else if (now < held) {
            opening_.push_back(touching[j++]);
        } else {
            ++i;
            ++j;
        }
    }

    // While this is above zero Compact returns at once, so the indices in closing_ and the one
    // held in Open stay valid even when a callback reaches CloseAll.
    ++dispatching_;
    for (size_t index : closing_) {
        // An exit callback earlier in this loop may have closed this contact through CloseAll;
        // closing it twice would lower the counts twice and repeat the exit.
        if (contacts_[index].open) {
            Close(index);
        }
    }
    for (const TouchingPair& pair : opening_) {
        // An earlier callback may have taken a collider out of the world, or out and back in.
        if (pair.first->worldIndex_ >= 0 && pair.second->worldIndex_ >= 0 &&
            pair.first->entries_ == pair.firstEntry && pair.second->entries_ == pair.secondEntry) {
            Open(pair);
        }
    }
    --dispatching_;
    Compact();
}

void TriggerContacts::CloseAll(Collider2D* collider) {
    // The count spares a collider without open contacts the scan of the whole list.
    if (collider->contactCount_ == 0) {
        return;
    }
    ++dispatching_;
    for (size_t i = 0; i < contacts_.size(); ++i) {
        const Contact& contact = contacts_[i];
        if (contact.open && (contact.first == collider || contact.second == collider)) {
            Close(i);
        }
    }
    --dispatching_;
    Compact();
}

void TriggerContacts::Reserve(size_t contacts) {
    contacts_.reserve(contacts);
    merged_.reserve(contacts);
    closing_.reserve(contacts);
    opening_.reserve(contacts);
}

void TriggerContacts::Clear() {
    contacts_.clear();
    sortedCount_ = 0;
}

void TriggerContacts::Close(size_t index) {
    Contact& contact = contacts_[index];
    // Marked before the callbacks, so that a nested CloseAll passes over this contact.
    contact.open = false;
    --contact.first->contactCount_;
    --contact.second->contactCount_;
    // Copied before any callback runs.
    const Contact closed = contact;
    // Only a side that was sent the enter is sent the exit, which matters when the contact ends
    // during the first side's enter callback.
    if (closed.firstEntered) {
        Notify(closed.first, closed.second, Message::Exit);
    }
    if (closed.secondEntered) {
        Notify(closed.second, closed.first, Message::Exit);
    }
}

void TriggerContacts::Open(const TouchingPair& pair) {
    const size_t index = contacts_.size();
    contacts_.push_back(Contact{pair.first, pair.second, pair.firstId, pair.secondId});
    ++pair.first->contactCount_;
    ++pair.second->contactCount_;
    // Set before the message: if the callback ends the contact, Close still sends this side its
    // exit, and the second side, not yet entered, hears nothing.
    contacts_[index].firstEntered = true;
    Notify(pair.first, pair.second, Message::Enter);
    // The first side's callback may have ended the contact already (a bullet back in its pool).
    if (contacts_[index].open) {
        contacts_[index].secondEntered = true;
        Notify(pair.second, pair.first, Message::Enter);
    }
}

// Survivors keep their order and new contacts were appended in order: a merge keeps the list
// sorted without a full sort.
void TriggerContacts::Compact() {
    if (dispatching_ > 0) {
        return;
    }
    // The two runs are filtered separately, because each is sorted only within itself.
    const auto firstNew = contacts_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    const auto closed = [](const Contact& contact) { return !contact.open; };
    const auto survivorsEnd = std::remove_if(contacts_.begin(), firstNew, closed);
    const auto newEnd = std::remove_if(firstNew, contacts_.end(), closed);
    merged_.clear();
    std::merge(contacts_.begin(), survivorsEnd, firstNew, newEnd, std::back_inserter(merged_),
               [](const Contact& a, const Contact& b) { return Key(a) < Key(b); });
    // Swapping hands the old buffer to merged_, so both keep their capacity for later steps.
    contacts_.swap(merged_);
    sortedCount_ = contacts_.size();
}

}  // namespace engine
