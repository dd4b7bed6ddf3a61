#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Runs its click list when pressed and released while interactable.
class Button final : public ComponentOf<Button, Selectable>, public PointerClickHandler {
public:
    Event<void()> onClick;

    void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace engine
