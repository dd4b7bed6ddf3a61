#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/InstanceCount.h"

namespace engine {

// Draws the sprite renderers under its object as one piece: the whole group takes its place by
// the group's sorting layer and order, nothing else comes between its parts, and the parts are
// ordered among themselves by their own sorting order, then creation. The nearest group above a
// renderer is the one that counts. Particle systems keep their own place, so an effect mounted
// on a character still shows over the characters next to it.
class SortingGroup final : public ComponentOf<SortingGroup, Component> {
public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    // An unknown name is kept (so a later layer list can know it) and drawn as "Default".
    void SetSortingLayerName(std::string_view name);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Among groups on the same layer and order, the one lower on screen is drawn in front, then
    // the one further left: characters nearer the viewer cover those behind them. Such groups
    // come after everything else of their layer and order.
    bool sortByPosition() const { return sortByPosition_; }
    void SetSortByPosition(bool byPosition) { sortByPosition_ = byPosition; }

    // Every group active and enabled in a running scene, in no particular order.
    static const std::vector<SortingGroup*>& ActiveGroups();
    // Gives the list of the enabled ones room for every one that exists, so that objects made
    // asleep before play (pooled, prepared) join it without growing it.
    static void ReserveLiveRoom();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    bool sortByPosition_ = false;
    InstanceCount<SortingGroup> counted_;
};

}  // namespace engine
