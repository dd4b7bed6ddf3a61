#pragma once

#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/UiDrawState.h"

namespace engine {

class Canvas;
class Graphic;

// Every visible widget of the active canvases in drawing order (back to front), with what it
// inherits from the panels above. The pointer hits the same list from the front.
class UiElementList {
public:
    struct Element {
        Graphic* graphic;
        UiDrawState state;
    };

    void Collect();
    const std::vector<Element>& elements() const { return elements_; }
    // The widgets that catch the point, frontmost first.
    void Raycast(Vector2 screenPoint, std::vector<Graphic*>& hits) const;

private:
    std::vector<Element> elements_;
    std::vector<Canvas*> batches_;  // kept: a frame collects without allocating
};

}  // namespace engine
