#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

// Where a script's pointer coordinates are: world units through the main camera, screen points
// (bottom-left origin) or the 0..1 view.
enum class PointSpace { Screen, World, Viewport };

// What a script event does with a button or key: a press goes down in the event's frame and up
// in the next; down and up hold and let go.
enum class ScriptAction { None, Press, Down, Up };

struct ScriptEvent {
    double t = 0.0;  // seconds of real game time from the start of the run
    std::optional<Vector2> pointer;
    PointSpace space = PointSpace::Screen;
    ScriptAction buttonAction = ScriptAction::None;
    PointerButton button = PointerButton::Primary;
    ScriptAction keyAction = ScriptAction::None;
    KeyCode key = KeyCode::None;
};

// A timed list of input, as JSON:
//   [{"t": 2.5, "pointer": [3.1, -1.2], "space": "world", "press": "primary"},
//    {"t": 4, "key": "Escape"}]
// Other fields: "down"/"up" (a button), "keyDown"/"keyUp" (a key). Frame k (from 1) covers the
// times up to k/60 s, so an event is delivered in the first frame whose time reaches its "t".
class InputScript {
public:
    // Latest event time a script may hold: a day of game time, far past any run's length, and a
    // frame number that still fits an int.
    static constexpr double kMaxTime = 86400.0;

    // Null with a logged error naming the file and the JSON pointer of the first problem.
    [[nodiscard]] static std::optional<InputScript> Load(const std::string& filePath);
    [[nodiscard]] static std::optional<InputScript> Parse(std::string_view json,
                                                          const std::string& source);
    // False with a logged error.
    [[nodiscard]] bool Save(const std::string& filePath) const;
    std::string ToJson() const;

    // The frame (from 1) that delivers an event at time t; a time past kMaxTime gives
    // kMaxTime's frame, one below 0 (or not a number) frame 1.
    static int FrameOf(double t);

    // Sorted by time; events of the same time keep their order.
    const std::vector<ScriptEvent>& events() const { return events_; }
    void Add(const ScriptEvent& event);
    void RemoveLast() {
        if (!events_.empty()) {
            events_.pop_back();
        }
    }
    bool empty() const { return events_.empty(); }

private:
    std::vector<ScriptEvent> events_;
};

}  // namespace engine
