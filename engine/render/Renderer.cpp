#include "engine/render/Renderer.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Log.h"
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

void Renderer::OnEnable() {
    Live().push_back(this);
}

void Renderer::OnDisable() {
    std::erase(Live(), this);
}

void Renderer::CollectSorted(std::vector<const Renderer*>& out) {
    struct Keyed {
        int layer;
        int order;
        int64_t created;
        const Renderer* renderer;
    };
    static std::vector<Keyed> keyed;  // kept to draw without allocating every frame
    keyed.clear();
    for (const Renderer* renderer : Live()) {
        if (renderer->IsDestroyed()) {
            continue;  // gone at the end of this frame; handles already read as empty
        }
        keyed.push_back({LayerPosition(renderer->sortingLayerName_), renderer->sortingOrder_,
                         renderer->GetInstanceID(), renderer});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.layer, a.order, a.created) < std::tie(b.layer, b.order, b.created);
    });
    out.clear();
    for (const Keyed& entry : keyed) {
        out.push_back(entry.renderer);
    }
}

}  // namespace engine
