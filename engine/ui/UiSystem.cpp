#include "engine/ui/UiSystem.h"

#include <cstdint>
#include <vector>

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

// A root canvas whose layout is out of date, and its root's UI stamp before laying it out: a
// layout that itself moved something is done again next time, so what is kept is always what
// laying out again would give, to the bit.
struct StaleCanvas {
    Canvas* canvas;
    uint64_t stamp;
};

std::vector<StaleCanvas>& Stale() {
    static std::vector<StaleCanvas> stale;
    return stale;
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

// In play most frames change nothing in the UI, and most changes touch one canvas: only the
// canvases whose hierarchy changed are laid out again, in the order all of them would be.
void UiSystem::PrepareLayout() {
    const Rect view = Screen::viewRect();
    const bool gridsChanged = GridLayoutGroup::AnySettingsChanged();
    std::vector<StaleCanvas>& stale = Stale();
    stale.clear();
    for (Canvas* canvas : Canvas::active()) {
        if (canvas->isRootCanvas() && (gridsChanged || !canvas->LaidOutFor(view))) {
            stale.push_back({canvas, canvas->transform()->UiStampOfRoot()});
        }
    }
    for (const StaleCanvas& s : stale) {
        s.canvas->FitToView();
    }
    for (const StaleCanvas& s : stale) {
        LayoutRebuilder::RebuildCanvas(*s.canvas);
    }
    for (const StaleCanvas& s : stale) {
        s.canvas->NoteLaidOut(s.stamp, view);
    }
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
