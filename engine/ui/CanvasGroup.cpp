#include "engine/ui/CanvasGroup.h"

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace engine {

// What a group passes down is part of the UI's hit list.
template <class T>
void CanvasGroup::Set(T& field, T value) {
    if (field != value) {
        field = value;
        Transform::NoteUiChanged(transform());
    }
}

void CanvasGroup::SetAlpha(float alpha) {
    Set(alpha_, Mathf::Clamp01(alpha));
}

void CanvasGroup::SetInteractable(bool value) {
    Set(interactable_, value);
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
    Set(blocksRaycasts_, value);
}

}  // namespace engine
