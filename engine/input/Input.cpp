/*
 * Gathers pointer and key events and turns them into answers that hold for a frame. One shared
 * State sits behind S(). BeginFrame clears the one-frame flags, collects due releases, script
 * events and queued events in that order, and passes each to Apply, which updates the flags and
 * the pointer and, while recording, hands the event to Record. A tap goes out last, once the whole
 * frame's input is in place. The getters only read the result, so their answers stay put until the
 * next BeginFrame or Reset.
 */
#include "engine/input/Input.h"

#include <array>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Has to cover every PointerButton value: Index() uses the enumerator as an array position without
// a check.
constexpr size_t kButtons = 2;
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

// The held arrays carry over from frame to frame, while down and up last for one. A press and
// release within the same frame leaves down and up both true and held false.
struct State {
    Vector2 pointer;
    float scrolled = 0.0f;
    std::array<bool, kButtons> held{}, down{}, up{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    std::vector<InputEvent> queued;
    std::vector<InputEvent> releasesDue;  // the second half of scripted presses
    std::vector<InputEvent> frameEvents;
    std::vector<ScriptEvent> script;
    // Position of the first script event not yet expanded; equal to script.size() once the replay
    // is done.
    size_t scriptNext = 0;
    bool recording = false;
    InputScript recorded;
    int lastRecordedFrame = -1;
    std::function<bool()> overUi;
    std::function<GameObject*(Vector2)> tapTarget;
};

// A function-local static is built on first use, so the state is ready even for a call made during
// static initialization.
State& S() {
    static State state;
    return state;
}

size_t Index(PointerButton button) {
    return static_cast<size_t>(button);
}

bool ValidButton(int button) {
    return button >= 0 && static_cast<size_t>(button) < kButtons;
}

// A code beyond the arrays lands in slot 0 instead of indexing past their end.
size_t KeyIndex(KeyCode key) {
    auto index = static_cast<size_t>(key);
    return index < kKeys ? index : 0;
}

// Requires e.pointer to be set. The conversion happens in the frame of replay, so it follows the
// view and camera of that moment. For Viewport, x = 0.25 in a view that starts at 100 and is 800
// wide gives 100 + 0.25 * 800 = 300.
std::optional<Vector2> ToScreen(const ScriptEvent& e) {
    Vector2 p = *e.pointer;
    switch (e.space) {
        case PointSpace::Screen:
            return p;
        case PointSpace::Viewport: {
            Rect view = Screen::viewRect();
            return Vector2{view.x + p.x * view.width, view.y + p.y * view.height};
        }
        case PointSpace::World:
            if (const Camera* camera = Camera::main()) {
                return Vector2(camera->WorldToScreenPoint(p));
            }
            Log::Error("Input script: the world point at t={0} needs a main camera", e.t);
            return std::nullopt;
    }
    return std::nullopt;
}

// The events a script event stands for, in this frame and (for presses) the next.
void Expand(const ScriptEvent& e, State& s) {
    if (e.pointer) {
        // If the point can't be converted, the pointer stays where it was and the event's button
        // or key part still goes out from there.
        if (std::optional<Vector2> at = ToScreen(e)) {
            // Set now, ahead of Apply, so that the button and key events built below carry the new
            // position.
            s.pointer = *at;
            s.frameEvents.push_back({InputEvent::Type::PointerMove, *at});
        }
    }
    if (e.buttonAction != ScriptAction::None) {
        InputEvent event{InputEvent::Type::ButtonDown, s.pointer, e.button};
        if (e.buttonAction == ScriptAction::Up) {
            event.type = InputEvent::Type::ButtonUp;
        }
        s.frameEvents.push_back(event);
        // A press is a down in this frame and an up in the next, so game code sees the button held
        // for one full frame.
        if (e.buttonAction == ScriptAction::Press) {
            s.releasesDue.push_back({InputEvent::Type::ButtonUp, s.pointer, e.button});
        }
    }
    if (e.keyAction != ScriptAction::None) {
        InputEvent event{InputEvent::Type::KeyDown, s.pointer, PointerButton::Primary, e.key};
        if (e.keyAction == ScriptAction::Up) {
            event.type = InputEvent::Type::KeyUp;
        }
        s.frameEvents.push_back(event);
        if (e.keyAction == ScriptAction::Press) {
            s.releasesDue.push_back(
                {InputEvent::Type::KeyUp, s.pointer, PointerButton::Primary, e.key});
        }
    }
}

// Stores an applied event as viewport fractions, so a replay fits a view of another size. The time
// is the frame number in fixed steps, which FrameOf maps back: frame 90 is stored as 90 steps, and
// ceil(90 - 0.01) is 90 again.
void Record(const InputEvent& event, State& s) {
    if (event.type == InputEvent::Type::Scroll) {
        return;  // scripts carry pointer and key events only
    }
    Rect view = Screen::viewRect();
    ScriptEvent e;
    e.t = Time::frameCount() * static_cast<double>(Time::kFixedStep);
    e.space = PointSpace::Viewport;
    // The inverse of the Viewport case in ToScreen: x = 300 in a view that starts at 100 and is
    // 800 wide becomes 0.25.
    e.pointer = Vector2{(event.position.x - view.x) / view.width,
                        (event.position.y - view.y) / view.height};
    switch (event.type) {
        case InputEvent::Type::PointerMove:
        case InputEvent::Type::Scroll:
            break;
        case InputEvent::Type::ButtonDown:
        case InputEvent::Type::ButtonUp:
            e.buttonAction =
                event.type == InputEvent::Type::ButtonDown ? ScriptAction::Down : ScriptAction::Up;
            e.button = event.button;
            break;
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp:
            // Keys are written without a position, so replaying one leaves the pointer where it
            // is.
            e.pointer.reset();
            e.keyAction =
                event.type == InputEvent::Type::KeyDown ? ScriptAction::Down : ScriptAction::Up;
            e.key = event.key;
            break;
    }
    // Only where the pointer ends up within a frame matters, and a button event carries its
    // own position: a move just before either, in the same frame, adds nothing.
    const auto& events = s.recorded.events();
    bool carriesPointer = event.type == InputEvent::Type::PointerMove ||
                          event.type == InputEvent::Type::ButtonDown ||
                          event.type == InputEvent::Type::ButtonUp;
    if (carriesPointer && !events.empty() && s.lastRecordedFrame == Time::frameCount()) {
        const ScriptEvent& last = events.back();
        // Only a pure move may be dropped; a button or key event has to stay. Moves to A and B
        // followed by a press at B, all in one frame, end up as the press alone.
        if (last.buttonAction == ScriptAction::None && last.keyAction == ScriptAction::None) {
            s.recorded.RemoveLast();
        }
    }
    s.recorded.Add(e);
    s.lastRecordedFrame = Time::frameCount();
}

void Apply(const InputEvent& event, State& s) {
    switch (event.type) {
        case InputEvent::Type::PointerMove:
            break;
        case InputEvent::Type::Scroll:
            // Added up, because several wheel events can arrive in one frame.
            s.scrolled += event.scroll;
            break;
        case InputEvent::Type::ButtonDown:
            s.down[Index(event.button)] = true;
            s.held[Index(event.button)] = true;
            break;
        case InputEvent::Type::ButtonUp:
            s.up[Index(event.button)] = true;
            s.held[Index(event.button)] = false;
            break;
        case InputEvent::Type::KeyDown:
            s.keyDown[KeyIndex(event.key)] = true;
            s.keyHeld[KeyIndex(event.key)] = true;
            break;
        case InputEvent::Type::KeyUp:
            s.keyUp[KeyIndex(event.key)] = true;
            s.keyHeld[KeyIndex(event.key)] = false;
            break;
    }
    // Every kind of event sets the pointer, keys and wheel included, so whoever queues one must
    // fill in its position.
    s.pointer = event.position;
    if (s.recording) {
        Record(event, s);
    }
}

void DeliverTap(const State& s) {
    if (!s.tapTarget || Input::IsPointerOverUI()) {
        return;
    }
    const Camera* camera = Camera::main();
    if (camera == nullptr) {
        return;
    }
    GameObject* target = s.tapTarget(Vector2(camera->ScreenToWorldPoint(s.pointer)));
    if (target == nullptr) {
        return;
    }
    // A behaviour may destroy or deactivate the object from inside the call.
    std::vector<Handle<Behaviour>> behaviours;
    // Handles are collected first, so the calls below don't run while walking a component list
    // that they may change.
    for (const auto& component : target->components()) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
            behaviours.emplace_back(behaviour);
        }
    }
    for (const Handle<Behaviour>& behaviour : behaviours) {
        // Tested right before each call, since the OnMouseDown of an earlier behaviour may have
        // removed or disabled this one.
        if (behaviour && behaviour->isActiveAndEnabled()) {
            behaviour->OnMouseDown();
        }
    }
}

}  // namespace

Vector3 Input::mousePosition() {
    return S().pointer;
}

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().down[static_cast<size_t>(button)];
}

bool Input::GetMouseButton(int button) {
    return ValidButton(button) && S().held[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && S().up[static_cast<size_t>(button)];
}

bool Input::GetKeyDown(KeyCode key) {
    // None reads as not pressed, whatever its slot holds.
    return key != KeyCode::None && S().keyDown[KeyIndex(key)];
}

bool Input::GetKey(KeyCode key) {
    return key != KeyCode::None && S().keyHeld[KeyIndex(key)];
}

bool Input::GetKeyUp(KeyCode key) {
    return key != KeyCode::None && S().keyUp[KeyIndex(key)];
}

// Keeps the order of arrival. An event queued from inside OnMouseDown waits for the next frame,
// because BeginFrame has emptied the queue by then.
void Input::Queue(const InputEvent& event) {
    S().queued.push_back(event);
}

void Input::SetPointerOverUiQuery(std::function<bool()> query) {
    S().overUi = std::move(query);
}

bool Input::IsPointerOverUI() {
    return S().overUi && S().overUi();
}

void Input::SetTapTargetQuery(std::function<GameObject*(Vector2)> query) {
    S().tapTarget = std::move(query);
}

// Keeps its own copy of the events. Their times are measured against Time::frameCount(), not from
// this call: when started at frame 100, an event due in frame 40 plays in the next BeginFrame.
void Input::PlayScript(const InputScript& script) {
    S().script = script.events();
    S().scriptNext = 0;
}

void Input::StartRecording() {
    S().recording = true;
    S().recorded = InputScript();
    S().lastRecordedFrame = -1;
}

// Refers to the live recording, which grows as frames run. StartRecording and Reset both empty it,
// so save it before calling either.
const InputScript& Input::recording() {
    return S().recorded;
}

float Input::mouseScrollDelta() {
    return S().scrolled;
}

void Input::BeginFrame() {
    State& s = S();
    // Only the one-frame flags are cleared; the held arrays must survive, or a button kept down
    // would read as released.
    s.down.fill(false);
    s.up.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.scrolled = 0.0f;

    s.frameEvents.clear();
    // Puts the releases of last frame's presses first and leaves releasesDue empty for the presses
    // expanded below. The clear has to come before it, or last frame's events would be swapped in
    // as releases.
    s.frameEvents.swap(s.releasesDue);
    int frame = Time::frameCount();
    // Relies on the script being sorted by time: the loop stops at the first event of a later
    // frame. Using <= also catches up on events whose frame has passed.
    while (s.scriptNext < s.script.size() &&
           InputScript::FrameOf(s.script[s.scriptNext].t) <= frame) {
        Expand(s.script[s.scriptNext++], s);
    }
    // Queued events follow the scripted ones, so when both move the pointer in a frame, the queued
    // position wins.
    s.frameEvents.insert(s.frameEvents.end(), s.queued.begin(), s.queued.end());
    s.queued.clear();
    for (const InputEvent& event : s.frameEvents) {
        Apply(event, s);
    }
    // Checked once after all events, so two primary presses in one frame give one tap, at the
    // pointer's final position.
    if (s.down[Index(PointerButton::Primary)]) {
        DeliverTap(s);
    }
}

// Assigning a fresh State would drop the two queries too, so they are moved out and put back.
// Recording stops and its events are discarded.
void Input::Reset() {
    State& s = S();
    auto overUi = std::move(s.overUi);
    auto tapTarget = std::move(s.tapTarget);
    s = State();
    s.overUi = std::move(overUi);
    s.tapTarget = std::move(tapTarget);
}

}  // namespace engine
