#include "engine/ui/UiSystem.h"

#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiElementList.h"

namespace engine {
namespace {

void DrawCanvases(DrawList& out) {
    static UiElementList list;
    UiSystem::PrepareLayout();
    list.Collect();
    for (const UiElementList::Element& element : list.elements()) {
        element.graphic->Draw(element.state, out);
    }
}

bool Register() {
    // Input reads the frame's events first; the UI then sees this frame's pointer.
    Input::EnsureRegistered();
    FrameLoop::AddSystem(FramePhase::Input, &UiSystem::Step, &UiSystem::Reset);
    Input::SetPointerOverUiQuery(&EventSystem::IsPointerOverGameObject);
    Graphics::AddOverlay(&DrawCanvases);
    return true;
}

const bool registered = Register();

}  // namespace

void UiSystem::EnsureRegistered() {
    (void)registered;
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
