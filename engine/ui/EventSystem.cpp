/*
 * Turns the mouse state into pointer events for the UI objects under it. Process runs a frame: it
 * raycasts for the front object, sends exits and enters, then handles press, drag and release of
 * the left button in that order. Events go to the hit object or its nearest ancestor with a
 * matching handler, except hover, which reaches the whole chain of ancestors. One shared State
 * carries the press, drag and hover from frame to frame, along with raycast results that are
 * reused while the UI change count and the point stay the same.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiElementList.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Objects that receive events later are held by handle, because a handler may destroy them between
// frames.
struct State {
    std::vector<Handle<GameObject>> hovered;  // the object under the pointer and its ancestors
    Handle<GameObject> pressed;               // took the press (down / up)
    Handle<GameObject> clickTarget;           // the click handler the press began on
    Handle<GameObject> dragTarget;
    bool dragging = false;
    Vector2 pressPosition;
    Vector2 lastPosition;
    UiElementList list;
    std::vector<Graphic*> graphics;
    std::vector<GameObject*> hits;  // Raycast's, kept from frame to frame
    // The UI change count each was made at. Work that itself changed something is done again
    // next time, so what is kept is always what doing it again would give.
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    uint64_t listChanges = kNever;
    uint64_t graphicsChanges = kNever;
    Vector2 graphicsPoint;
    uint64_t hoverChanges = kNever;
    // Only compared with the new hit, never followed, so a plain pointer is enough.
    GameObject* hoverOver = nullptr;
};

State& S() {
    static State state;
    return state;
}

template <class H>
bool Handles(const GameObject& object) {
    // A disabled handler does not count, so HandlerFor goes on to the ancestors past it.
    return std::any_of(object.components().begin(), object.components().end(), [](const auto& c) {
        return dynamic_cast<H*>(c.get()) != nullptr && c->isActiveAndEnabled();
    });
}

// The object itself or the nearest ancestor that handles H.
template <class H>
GameObject* HandlerFor(GameObject* object) {
    for (; object != nullptr; object = object->transform()->parent() != nullptr
                                           ? object->transform()->parent()->gameObject()
                                           : nullptr) {
        if (Handles<H>(*object)) {
            return object;
        }
    }
    return nullptr;
}

// Calls every active handler on the object; a handler may destroy or deactivate it meanwhile.
template <class H, class F>
void Send(GameObject* object, F call) {
    if (object == nullptr) {
        return;
    }
    // The handlers are gathered first because a call may change the object's component list while
    // it is being walked.
    std::vector<Handle<Component>> handlers;
    for (const auto& component : object->components()) {
        if (dynamic_cast<H*>(component.get()) != nullptr) {
            handlers.emplace_back(component.get());
        }
    }
    for (const Handle<Component>& handler : handlers) {
        if (handler && handler->isActiveAndEnabled()) {
            call(*dynamic_cast<H*>(handler.Get()));
        }
    }
}

PointerEventData EventData(const State& s, Vector2 position) {
    PointerEventData data;
    data.position = position;
    // Process stores lastPosition at its very end, so within a frame this is the movement since
    // the previous one.
    data.delta = position - s.lastPosition;
    data.pressPosition = s.pressPosition;
    data.pointerPress = s.pressed.Get();
    return data;
}

std::vector<Handle<GameObject>> ChainOf(GameObject* object) {
    std::vector<Handle<GameObject>> chain;
    for (; object != nullptr; object = object->transform()->parent() != nullptr
                                           ? object->transform()->parent()->gameObject()
                                           : nullptr) {
        chain.emplace_back(object);
    }
    return chain;
}

bool InChain(const std::vector<Handle<GameObject>>& chain, const GameObject* object) {
    return std::any_of(chain.begin(), chain.end(),
                       [object](const Handle<GameObject>& h) { return h.Get() == object; });
}

void UpdateHover(State& s, GameObject* over, const PointerEventData& data) {
    std::vector<Handle<GameObject>> chain = ChainOf(over);
    // Comparing the old and new chains spares shared ancestors: moving from one button to its
    // sibling sends an exit to the first and an enter to the second, and nothing to their common
    // panel. Exits run from the innermost object outwards, enters from the outermost inwards.
    std::vector<Handle<GameObject>> previous = std::move(s.hovered);
    s.hovered = chain;
    for (const Handle<GameObject>& left : previous) {
        if (left && !InChain(chain, left.Get())) {
            Send<PointerExitHandler>(left.Get(), [&](auto& h) { h.OnPointerExit(data); });
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it && !InChain(previous, it->Get())) {
            Send<PointerEnterHandler>(it->Get(), [&](auto& h) { h.OnPointerEnter(data); });
        }
    }
}

void Press(State& s, GameObject* over, Vector2 position) {
    s.pressPosition = position;
    s.dragging = false;
    s.clickTarget = HandlerFor<PointerClickHandler>(over);
    s.dragTarget = HandlerFor<DragHandler>(over);
    GameObject* down = HandlerFor<PointerDownHandler>(over);
    // With no down handler the click target stands in, so pointerPress still names an object. This
    // must be set before EventData reads it.
    s.pressed = down != nullptr ? down : s.clickTarget.Get();
    PointerEventData data = EventData(s, position);
    Send<PointerDownHandler>(s.pressed.Get(), [&](auto& h) { h.OnPointerDown(data); });
}

void Drag(State& s, Vector2 position) {
    if (!s.dragTarget) {
        return;
    }
    PointerEventData data = EventData(s, position);
    if (!s.dragging) {
        Vector2 travel = position - s.pressPosition;
        // Squared lengths are compared to avoid a root. If the threshold were 10, a travel of (6,
        // 8) would give 100 and begin the drag, as only less than 100 is held back.
        if (travel.sqrMagnitude() < EventSystem::kDragThreshold * EventSystem::kDragThreshold) {
            return;
        }
        s.dragging = true;
        // Once a drag begins, the release can no longer count as a click.
        s.clickTarget = nullptr;
        Send<DragHandler>(s.dragTarget.Get(), [&](auto& h) { h.OnBeginDrag(data); });
    }
    // A pointer held still sends no OnDrag, though the drag goes on.
    if (!(position == s.lastPosition)) {
        Send<DragHandler>(s.dragTarget.Get(), [&](auto& h) { h.OnDrag(data); });
    }
}

void Release(State& s, GameObject* over, Vector2 position) {
    PointerEventData data = EventData(s, position);
    Send<PointerUpHandler>(s.pressed.Get(), [&](auto& h) { h.OnPointerUp(data); });
    // Both ends of the press are resolved to a handler, so pressing on a button's label and
    // releasing on its icon still clicks the button.
    GameObject* clicked = HandlerFor<PointerClickHandler>(over);
    if (!s.dragging && clicked != nullptr && s.clickTarget == clicked) {
        Send<PointerClickHandler>(clicked, [&](auto& h) { h.OnPointerClick(data); });
    }
    if (s.dragging) {
        Send<DragHandler>(s.dragTarget.Get(), [&](auto& h) { h.OnEndDrag(data); });
    }
    // Cleared after the sends, since those still read the drag target and the dragging flag.
    s.pressed = nullptr;
    s.clickTarget = nullptr;
    s.dragTarget = nullptr;
    s.dragging = false;
}

}  // namespace

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<GameObject*>& hits) {
    State& s = S();
    // Layout comes first so that the change count read below takes in whatever it changed.
    UiSystem::PrepareLayout();
    // Rectangles that only moved or resized leave the widgets and their order as they were;
    // what lies under the point is looked at again below.
    if (const uint64_t changes = Transform::UiChangeCount(); changes != s.listChanges) {
        if (!RectTransform::OnlyResizedSince(s.listChanges)) {
            s.list.Collect();
        }
        s.listChanges = changes;
    }
    // The count is read again because Collect may have raised it. If it went from 7 to 8,
    // listChanges stays 7, so this raycast runs now and the next call collects again.
    if (const uint64_t changes = Transform::UiChangeCount(); changes != s.graphicsChanges ||
                                                             changes != s.listChanges ||
                                                             !(screenPoint == s.graphicsPoint)) {
        s.graphics.clear();
        s.list.Raycast(screenPoint, s.graphics);
        s.graphicsChanges = changes;
        s.graphicsPoint = screenPoint;
    }
    // Hits are appended; emptying the vector is up to the caller, as Raycast does.
    for (Graphic* graphic : s.graphics) {
        hits.push_back(graphic->gameObject());
    }
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) {
    std::vector<GameObject*>& hits = S().hits;
    hits.clear();
    RaycastAll(screenPoint, hits);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject() {
    return Raycast(Input::mousePosition()) != nullptr;
}

void EventSystem::Scroll(float steps) {
    // With nothing under the pointer, or no scroll handler above it, the target is null and Send
    // does nothing.
    GameObject* target = HandlerFor<ScrollHandler>(Raycast(Input::mousePosition()));
    PointerEventData data = EventData(S(), Input::mousePosition());
    data.scrollDelta = steps;
    Send<ScrollHandler>(target, [&](auto& h) { h.OnScroll(data); });
}

void EventSystem::Process() {
    State& s = S();
    const Vector2 position = Input::mousePosition();
    GameObject* over = Raycast(position);
    // The same object under the pointer in the same hierarchy: nobody enters or leaves.
    const uint64_t changes = Transform::UiChangeCount();
    if (changes != s.hoverChanges && RectTransform::OnlyResizedSince(s.hoverChanges)) {
        s.hoverChanges = changes;  // resizes leave every object's parents as they were
    }
    if (over != s.hoverOver || changes != s.hoverChanges) {
        UpdateHover(s, over, EventData(s, position));
        s.hoverOver = over;
        // This is the count from before the handlers ran, so if one of them changed the UI, the
        // hover chain is compared again next frame.
        s.hoverChanges = changes;
    }
    if (Input::GetMouseButtonDown(0)) {
        Press(s, over, position);
    }
    // The release frame is included so that the last movement reaches the drag target before
    // OnEndDrag. A press and release within one frame also passes through all three steps.
    if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) {
        Drag(s, position);
    }
    if (Input::GetMouseButtonUp(0)) {
        Release(s, over, position);
    }
    // Must stay last: the events above measure their delta from the old value.
    s.lastPosition = position;
}

void EventSystem::Reset() {
    // Drops any press, drag or hover without sending up, end or exit events. The counts return to
    // kNever, so the next raycast builds its results afresh.
    S() = State();
}

}  // namespace engine
