#pragma once

#include "engine/core/Component.h"

namespace engine {

// Fades, locks or lets the pointer through a whole panel: its alpha multiplies every widget
// below it, and groups below groups multiply again.
class CanvasGroup final : public ComponentOf<CanvasGroup, Component> {
public:
    float alpha() const { return alpha_; }
    // Kept within 0..1.
    void SetAlpha(float alpha);
    // Buttons and sliders below take no input while false.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // While false the pointer passes through everything below to what lies behind.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value);

private:
    template <class T>
    void Set(T& field, T value);

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace engine
