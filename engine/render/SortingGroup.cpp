/*
 * Tracks the enabled groups in one shared list: each group joins in OnEnable and leaves in
 * OnDisable.
 */
#include "engine/render/SortingGroup.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SortingLayer.h"

namespace engine {
namespace {

std::vector<SortingGroup*>& Live() {
    static std::vector<SortingGroup*> live;
    return live;
}

}  // namespace

void SortingGroup::SetSortingLayerName(std::string_view name) {
    if (SortingLayer::IndexOf(name) < 0) {
        Log::Warning("SortingGroup: unknown sorting layer \"{0}\", drawn on \"Default\"", name);
    }
    sortingLayerName_ = std::string(name);
}

const std::vector<SortingGroup*>& SortingGroup::ActiveGroups() {
    // The list itself, not a copy: enabling or disabling a group while looping over it can
    // invalidate the loop's iterators.
    return Live();
}

void SortingGroup::ReserveLiveRoom() {
    // Changes capacity only, never which groups are listed.
    Live().reserve(InstanceCount<SortingGroup>::Count());
}

void SortingGroup::OnEnable() {
    Live().push_back(this);
}

void SortingGroup::OnDisable() {
    std::erase(Live(), this);
}

}  // namespace engine
