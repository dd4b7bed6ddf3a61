#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SortingLayer.h"

namespace engine {
namespace {

std::vector<Renderer*>& Live() {
    static std::vector<Renderer*> live;
    return live;
}

int LayerPosition(const std::string& name) {
    int index = SortingLayer::IndexOf(name);
    return index >= 0 ? index : SortingLayer::IndexOf("Default");
}

// A NaN would break the sort's ordering; such an object is drawn as if at the origin.
float Sortable(float coordinate) {
    return std::isnan(coordinate) ? 0.0f : coordinate;
}

// Where a lone renderer, or a whole group with everything in it, goes among the others.
struct Place {
    int layer = 0;
    int order = 0;
    bool byPosition = false;  // such places follow the others of their layer and order
    float minusY = 0.0f;      // drawn in ascending order: the higher one first,
    float minusX = 0.0f;      // then the one further right
    int64_t created = 0;
};

struct GroupEntry {
    const GameObject* owner;
    Place place;
};

struct Keyed {
    Place place;
    int innerOrder;  // within a group; zero for a lone renderer, whose place is its own
    int64_t innerCreated;
    Renderer* renderer;
};

// Field by field with early exits: this runs n log n times a frame.
bool DrawnBefore(const Keyed& a, const Keyed& b) {
    const Place& p = a.place;
    const Place& q = b.place;
    if (p.layer != q.layer) {
        return p.layer < q.layer;
    }
    if (p.order != q.order) {
        return p.order < q.order;
    }
    if (p.byPosition != q.byPosition) {
        return q.byPosition;
    }
    if (p.minusY != q.minusY) {
        return p.minusY < q.minusY;
    }
    if (p.minusX != q.minusX) {
        return p.minusX < q.minusX;
    }
    if (p.created != q.created) {
        return p.created < q.created;
    }
    if (a.innerOrder != b.innerOrder) {
        return a.innerOrder < b.innerOrder;
    }
    return a.innerCreated < b.innerCreated;
}

// Sorted as the last frame was, keys differ only where something moved: an insertion sort puts
// the few out of place back at little cost. With more than this many moves a renderer (all of a
// lawn reshuffled), the full sort takes over; both give the one order, as no two keys are equal.
constexpr size_t kMovesPerRenderer = 8;

// What the last collection drew, in its order (`lastAt` maps its places to `drawnBefore`).
void InLastOrder(const std::vector<Keyed>& drawnBefore, const std::vector<size_t>& lastAt,
                 std::vector<Keyed>& ordered) {
    ordered.clear();
    for (size_t at : lastAt) {
        if (at != SIZE_MAX) {
            ordered.push_back(drawnBefore[at]);
        }
    }
}

void InsertionSort(std::vector<Keyed>& keyed) {
    const size_t allowed = kMovesPerRenderer * keyed.size();
    size_t moves = 0;
    for (size_t i = 1; i < keyed.size(); ++i) {
        if (!DrawnBefore(keyed[i], keyed[i - 1])) {
            continue;
        }
        Keyed moving = keyed[i];
        size_t j = i;
        for (; j > 0 && DrawnBefore(moving, keyed[j - 1]); --j) {
            keyed[j] = keyed[j - 1];
        }
        keyed[j] = moving;
        moves += i - j;
        if (moves > allowed) {
            std::sort(keyed.begin(), keyed.end(), DrawnBefore);
            return;
        }
    }
}

bool OwnerBefore(const GroupEntry& entry, const GameObject* owner) {
    return std::less<const GameObject*>()(entry.owner, owner);
}

// This frame's groups by their object, so a renderer finds its nearest one with a search per
// ancestor. Of two groups on one object, the first made counts.
void IndexGroups(std::vector<GroupEntry>& groups) {
    groups.clear();
    for (const SortingGroup* group : SortingGroup::ActiveGroups()) {
        if (group->IsDestroyed()) {
            continue;
        }
        GroupEntry entry{group->gameObject(), {}};
        entry.place.layer = LayerPosition(group->sortingLayerName());
        entry.place.order = group->sortingOrder();
        entry.place.created = group->GetInstanceID();
        if (group->sortByPosition()) {
            const Vector3 at = group->transform()->position();
            entry.place.byPosition = true;
            entry.place.minusY = -Sortable(at.y);
            entry.place.minusX = -Sortable(at.x);
        }
        groups.push_back(entry);
    }
    std::sort(groups.begin(), groups.end(), [](const GroupEntry& a, const GroupEntry& b) {
        if (a.owner != b.owner) {
            return std::less<const GameObject*>()(a.owner, b.owner);
        }
        return a.place.created < b.place.created;
    });
}

const GroupEntry* NearestGroup(const std::vector<GroupEntry>& groups, const Transform& from) {
    if (groups.empty()) {
        return nullptr;
    }
    for (const Transform* t = &from; t != nullptr; t = t->parent()) {
        const GameObject* owner = t->gameObject();
        auto found = std::lower_bound(groups.begin(), groups.end(), owner, OwnerBefore);
        if (found != groups.end() && found->owner == owner) {
            return &*found;
        }
    }
    return nullptr;
}

}  // namespace

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sortingLayerName_(other.sortingLayerName_),
      sortingOrder_(other.sortingOrder_) {}

void Renderer::SetSortingLayerName(std::string_view name) {
    if (SortingLayer::IndexOf(name) < 0) {
        Log::Warning("Renderer: unknown sorting layer \"{0}\", drawn on \"Default\"", name);
    }
    sortingLayerName_ = std::string(name);
}

void Renderer::ReserveLiveRoom() {
    Live().reserve(InstanceCount<Renderer>::Count());
}

void Renderer::OnEnable() {
    liveIndex_ = Live().size();
    Live().push_back(this);
}

// The last one takes the place: the live list's order is not the drawing order (that is
// sorted), and a hit bullet hides its sprite among thousands.
void Renderer::OnDisable() {
    std::vector<Renderer*>& live = Live();
    Renderer* last = live.back();
    live[liveIndex_] = last;
    last->liveIndex_ = liveIndex_;
    live.pop_back();
}

void Renderer::CollectSorted(std::vector<const Renderer*>& out) {
    // Kept to draw without allocating every frame.
    static std::vector<GroupEntry> groups;
    static std::vector<Keyed> keyed;     // drawn by the last collection, as the live list has them
    static std::vector<Keyed> arriving;  // not drawn by it
    static std::vector<Keyed> ordered;
    static std::vector<Keyed> merged;
    static std::vector<size_t> lastAt;  // last collection's places, to their entry in keyed
    static uint64_t collection = 1;     // so that a new renderer (drawn in 0) never reads as drawn
    static size_t lastCount = 0;
    ++collection;
    IndexGroups(groups);
    keyed.clear();
    arriving.clear();
    lastAt.assign(lastCount, SIZE_MAX);
    for (Renderer* renderer : Live()) {
        if (renderer->IsDestroyed()) {
            continue;  // gone at the end of this frame; handles already read as empty
        }
        const GroupEntry* group =
            renderer->JoinsSortingGroup() ? NearestGroup(groups, *renderer->transform()) : nullptr;
        Keyed entry;
        if (group != nullptr) {
            entry = {group->place, renderer->sortingOrder_, renderer->GetInstanceID(), renderer};
        } else {
            Place alone;
            alone.layer = LayerPosition(renderer->sortingLayerName_);
            alone.order = renderer->sortingOrder_;
            alone.created = renderer->GetInstanceID();
            entry = {alone, 0, 0, renderer};
        }
        if (renderer->drawnIn_ + 1 == collection) {
            lastAt[renderer->drawnAt_] = keyed.size();
            keyed.push_back(entry);
        } else {
            arriving.push_back(entry);
        }
    }
    // What was drawn before is nearly in order; what arrived since is sorted on its own and merged.
    InLastOrder(keyed, lastAt, ordered);
    InsertionSort(ordered);
    std::sort(arriving.begin(), arriving.end(), DrawnBefore);
    merged.clear();
    std::merge(ordered.begin(), ordered.end(), arriving.begin(), arriving.end(),
               std::back_inserter(merged), DrawnBefore);
    out.clear();
    for (size_t i = 0; i < merged.size(); ++i) {
        merged[i].renderer->drawnAt_ = i;
        merged[i].renderer->drawnIn_ = collection;
        out.push_back(merged[i].renderer);
    }
    lastCount = merged.size();
}

}  // namespace engine
