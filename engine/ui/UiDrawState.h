#pragma once

#include "engine/render/Rect.h"

namespace engine {

// What a widget inherits from the panels above it when it is drawn or hit.
struct UiDrawState {
    float alpha = 1.0f;  // product of the canvas groups' alphas
    bool clipped = false;
    Rect clip;  // screen points, when clipped
    bool blocksRaycasts = true;
    bool interactable = true;
};

}  // namespace engine
