#include "engine/ui/UiSystem.h"

#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiElementList.h"

namespace engine {

void UiSystem::DrawCanvases(DrawList& out) {
    static UiElementList list;
    PrepareLayout();
    list.Collect();
    for (const UiElementList::Element& element : list.elements()) {
        element.graphic->Draw(element.state, out);
    }
}

void UiSystem::PrepareLayout() {
    Canvas::RefreshAll();
    LayoutRebuilder::RebuildAll();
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
}

}  // namespace engine
