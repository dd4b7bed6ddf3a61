#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/InstanceCount.h"

namespace engine {

class Camera;
class DrawList;

// Something drawn in the world: placed by sorting layer, then order in layer, then creation, or,
// under a SortingGroup that it joins, together with its group (see SortingGroup).
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    // An unknown name is kept (so a later layer list can know it) and drawn as "Default".
    void SetSortingLayerName(std::string_view name);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Adds this renderer's quads for the camera.
    virtual void Draw(const Camera& camera, DrawList& out) const = 0;

    // Every renderer active and enabled in a running scene, in drawing order.
    static void CollectSorted(std::vector<const Renderer*>& out);
    // Gives the list of the enabled ones room for every one that exists, so that objects made
    // asleep before play (pooled, prepared) join it without growing it.
    static void ReserveLiveRoom();

protected:
    // Whether a SortingGroup above this renderer takes it in.
    virtual bool JoinsSortingGroup() const { return false; }
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    size_t liveIndex_ = 0;  // its place in the live list while enabled
    // Where it was drawn by the last CollectSorted, and which that was.
    size_t drawnAt_ = 0;
    uint64_t drawnIn_ = 0;
    InstanceCount<Renderer> counted_;
};

}  // namespace engine
