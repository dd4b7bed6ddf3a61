#include "engine/ui/UiSystem.h"

#include <cstdint>
#include <limits>

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiElementList.h"

namespace engine {
namespace {

// What the last layout was made for. Laying out again with nothing changed gives the same
// places to the bit, so it is skipped: in play most frames change nothing in the UI.
struct LaidOut {
    uint64_t uiChanges = std::numeric_limits<uint64_t>::max();
    Rect view;
};

LaidOut& Last() {
    static LaidOut last;
    return last;
}

}  // namespace

void UiSystem::DrawCanvases(DrawList& out) {
    static UiElementList list;
    PrepareLayout();
    list.Collect();
    for (const UiElementList::Element& element : list.elements()) {
        element.graphic->Draw(element.state, out);
    }
}

void UiSystem::PrepareLayout() {
    const Rect view = Screen::viewRect();
    const bool gridsChanged = GridLayoutGroup::AnySettingsChanged();
    if (!gridsChanged && Transform::UiChangeCount() == Last().uiChanges && view == Last().view) {
        return;
    }
    Canvas::RefreshAll();
    LayoutRebuilder::RebuildAll();
    Last() = {Transform::UiChangeCount(), view};
}

void UiSystem::Step() {
    EventSystem::Process();
    if (const float steps = Input::mouseScrollDelta(); steps != 0.0f) {
        EventSystem::Scroll(steps);
    }
}

void UiSystem::Reset() {
    EventSystem::Reset();
    Canvas::ResetAll();
    Last() = LaidOut();
}

}  // namespace engine
