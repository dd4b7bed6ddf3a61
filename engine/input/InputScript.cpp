/*
 * Reads, orders and writes lists of timed pointer and key events as JSON. Load passes a file's
 * text to Parse, which checks each item through ReadEvent and gives up at the first problem,
 * logging where it is, so a caller gets a whole script or none. Parse and Add both leave the
 * events sorted by time, with equal times in the order given, and replay depends on that order.
 * ToJson writes the field names that ReadEvent accepts, so a saved script can be loaded again.
 * FrameOf decides in which frame a time falls.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/JsonText.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Rounded timestamps ("2.5167") still land in their frame.
constexpr double kFrameTolerance = 0.01;

// What the Read functions return on failure; nullopt means success. The pointer is a path into the
// document, such as "/2/press" for the press field of the third event.
struct ParseError {
    std::string pointer;
    std::string message;
};

std::optional<PointerButton> ButtonFromName(const std::string& name) {
    if (name == "primary") {
        return PointerButton::Primary;
    }
    if (name == "secondary") {
        return PointerButton::Secondary;
    }
    return std::nullopt;
}

// The reverse of ButtonFromName. Anything but Primary is written as "secondary", so a further
// button would need a name in both functions.
const char* ButtonName(PointerButton button) {
    return button == PointerButton::Primary ? "primary" : "secondary";
}

const char* SpaceName(PointSpace space) {
    switch (space) {
        case PointSpace::Screen:
            return "screen";
        case PointSpace::World:
            return "world";
        case PointSpace::Viewport:
            return "viewport";
    }
    return "screen";
}

// A number that a float holds; narrowing a double beyond float's range is undefined.
bool Coordinate(const Json& json, float& out) {
    // Written as !(x <= max) so that NaN, which fails every comparison, is refused as well. 1e39
    // is refused because FLT_MAX is about 3.4e38. On failure, out is left alone.
    if (!json.is_number() || !(std::fabs(json.get<double>()) <= FLT_MAX)) {
        return false;
    }
    out = static_cast<float>(json.get<double>());
    return true;
}

// Called once for each of the three button fields of an item. A missing field counts as success
// and changes nothing.
std::optional<ParseError> ReadButton(const Json& item, const std::string& at, const char* field,
                                     ScriptAction action, ScriptEvent& event) {
    auto found = item.find(field);
    if (found == item.end()) {
        return std::nullopt;
    }
    std::string where = at + "/" + field;
    // An action already set means an earlier call found its field: with both "press" and "up" in
    // one item, the error is reported at "up".
    if (event.buttonAction != ScriptAction::None) {
        return ParseError{where, "only one of press, down and up per event"};
    }
    // The type is tested first because get<std::string>() throws on a value of another type; such
    // a value then gets the same error as an unknown name.
    std::optional<PointerButton> button =
        found->is_string() ? ButtonFromName(found->get<std::string>()) : std::nullopt;
    if (!button) {
        return ParseError{where, "expected \"primary\" or \"secondary\""};
    }
    event.buttonAction = action;
    event.button = *button;
    return std::nullopt;
}

// Works like ReadButton but on the key fields of the event, so one item may hold both a button and
// a key action.
std::optional<ParseError> ReadKey(const Json& item, const std::string& at, const char* field,
                                  ScriptAction action, ScriptEvent& event) {
    auto found = item.find(field);
    if (found == item.end()) {
        return std::nullopt;
    }
    std::string where = at + "/" + field;
    if (event.keyAction != ScriptAction::None) {
        return ParseError{where, "only one of key, keyDown and keyUp per event"};
    }
    std::optional<KeyCode> key =
        found->is_string() ? KeyFromName(found->get<std::string>()) : std::nullopt;
    if (!key) {
        return ParseError{where, "expected a key name such as \"Escape\""};
    }
    event.keyAction = action;
    event.key = *key;
    return std::nullopt;
}

// Fills the event as it goes, so after an error it may be half set; Parse then throws the whole
// script away.
std::optional<ParseError> ReadEvent(const Json& item, const std::string& at, ScriptEvent& event) {
    // Has to name every field read below, since any other name is refused.
    static const char* const kFields[] = {"t",  "pointer", "space",   "press", "down",
                                          "up", "key",     "keyDown", "keyUp"};
    if (!item.is_object()) {
        return ParseError{at, "expected an object"};
    }
    // A misspelt field is an error instead of being skipped, which would quietly change what the
    // script does.
    for (const auto& [name, value] : item.items()) {
        if (std::find(std::begin(kFields), std::end(kFields), name) == std::end(kFields)) {
            return ParseError{at + "/" + name, "unknown field"};
        }
    }
    auto t = item.find("t");
    // A missing or non-numeric time becomes -1, so it fails the same range check as a negative
    // one.
    const double time = t != item.end() && t->is_number() ? t->get<double>() : -1.0;
    if (!(time >= 0.0 && time <= InputScript::kMaxTime)) {
        return ParseError{at + "/t", fmt::format("expected a time in seconds from 0 to {0} (a day)",
                                                 InputScript::kMaxTime)};
    }
    event.t = time;
    if (auto pointer = item.find("pointer"); pointer != item.end()) {
        float x = 0.0f;
        float y = 0.0f;
        // The order matters: the list's type and size are checked before its elements are read.
        // The event gets its pointer only when both coordinates are good.
        if (!pointer->is_array() || pointer->size() != 2 || !Coordinate((*pointer)[0], x) ||
            !Coordinate((*pointer)[1], y)) {
            return ParseError{at + "/pointer", "expected [x, y]"};
        }
        event.pointer = Vector2{x, y};
    }
    // Without this field the event keeps the default space of ScriptEvent.
    if (auto space = item.find("space"); space != item.end()) {
        std::string name = space->is_string() ? space->get<std::string>() : "";
        if (name == "screen") {
            event.space = PointSpace::Screen;
        } else if (name == "world") {
            event.space = PointSpace::World;
        } else if (name == "viewport") {
            event.space = PointSpace::Viewport;
        } else {
            return ParseError{at + "/space", "expected \"world\", \"screen\" or \"viewport\""};
        }
    }
    for (auto [field, action] :
         {std::pair{"press", ScriptAction::Press}, std::pair{"down", ScriptAction::Down},
          std::pair{"up", ScriptAction::Up}}) {
        if (auto error = ReadButton(item, at, field, action, event)) {
            return error;
        }
    }
    for (auto [field, action] :
         {std::pair{"key", ScriptAction::Press}, std::pair{"keyDown", ScriptAction::Down},
          std::pair{"keyUp", ScriptAction::Up}}) {
        if (auto error = ReadKey(item, at, field, action, event)) {
            return error;
        }
    }
    // A time, or a time and a space, would do nothing on replay, so such an item is refused.
    if (!event.pointer && event.buttonAction == ScriptAction::None &&
        event.keyAction == ScriptAction::None) {
        return ParseError{at, "an event needs a pointer, a button or a key"};
    }
    return std::nullopt;
}

}  // namespace

// Rounds up to the first frame at or after t, less the tolerance. With a step of 1/60 s, 2.5167 is
// 151.002 steps; taking off 0.01 gives 150.992, which rounds up to frame 151, where the bare value
// would give 152.
int InputScript::FrameOf(double t) {
    // Zero, negative times and NaN all go to frame 1.
    if (!(t > 0.0)) {
        return 1;
    }
    // Bounded first: a double beyond int's range has no int value.
    const double frames =
        std::ceil(std::min(t, kMaxTime) / static_cast<double>(Time::kFixedStep) - kFrameTolerance);
    // A tiny positive time, such as 0.005 steps, drops below zero with the tolerance and rounds up
    // to 0, so it is raised to 1.
    return std::max(1, static_cast<int>(frames));
}

void InputScript::Add(const ScriptEvent& event) {
    // upper_bound finds the place after all events of the same time, so these keep the order in
    // which they were added. Times that never decrease, as in a recording, go to the end, which
    // lets the recorder treat the last event as the newest.
    auto after = std::upper_bound(events_.begin(), events_.end(), event.t,
                                  [](double t, const ScriptEvent& e) { return t < e.t; });
    events_.insert(after, event);
}

std::optional<InputScript> InputScript::Parse(std::string_view json, const std::string& source) {
    std::string error;
    std::optional<Json> parsed = JsonText::Parse(json, error);
    if (!parsed) {
        Log::Error("{0}: {1}", source, error);
        return std::nullopt;
    }
    const Json& document = *parsed;
    if (!document.is_array()) {
        Log::Error("{0}: (root): expected a list of events", source);
        return std::nullopt;
    }
    InputScript script;
    // Sized up front so ReadEvent can fill each slot in place; the list stays in file order until
    // the sort below. An empty list gives a valid script with no events.
    script.events_.resize(document.size());
    for (size_t i = 0; i < document.size(); ++i) {
        if (auto problem = ReadEvent(document[i], "/" + std::to_string(i), script.events_[i])) {
            Log::Error("{0}: {1}: {2}", source, problem->pointer, problem->message);
            return std::nullopt;
        }
    }
    // Sorted once: inserting each event in place is quadratic for a script out of order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        Log::Error("Input script {0}: cannot open the file", filePath);
        return std::nullopt;
    }
    std::ostringstream text;
    // For an empty file this sets the fail state of text, but str() still returns an empty string
    // and Parse decides what to make of it.
    text << in.rdbuf();
    return Parse(text.str(), filePath);
}

std::string InputScript::ToJson() const {
    Json list = Json::array();
    for (const ScriptEvent& e : events_) {
        Json item;
        // Rounding to a millionth shifts a time by at most 0.0000005 s. That is within FrameOf's
        // tolerance of 0.01 steps for any step longer than 0.00005 s, so a recorded event returns
        // to its frame.
        item["t"] = std::round(e.t * 1e6) / 1e6;
        if (e.pointer) {
            // Two numbers in braces become a JSON array, the [x, y] form that ReadEvent expects.
            item["pointer"] = {e.pointer->x, e.pointer->y};
            item["space"] = SpaceName(e.space);
        }
        // Both tables are indexed by the value of ScriptAction, so their order must match the
        // enum. The checks for None below keep the first entry from being used.
        static const char* const kButtonFields[] = {"", "press", "down", "up"};
        static const char* const kKeyFields[] = {"", "key", "keyDown", "keyUp"};
        if (e.buttonAction != ScriptAction::None) {
            item[kButtonFields[static_cast<int>(e.buttonAction)]] = ButtonName(e.button);
        }
        if (e.keyAction != ScriptAction::None) {
            item[kKeyFields[static_cast<int>(e.keyAction)]] = std::string(KeyName(e.key));
        }
        list.push_back(std::move(item));
    }
    // One event a line: readable and easy to edit by hand.
    std::string out = "[\n";
    for (size_t i = 0; i < list.size(); ++i) {
        out += "  " + list[i].dump() + (i + 1 < list.size() ? ",\n" : "\n");
    }
    // With no events the text is just the two brackets, which is still a valid list.
    return out + "]\n";
}

bool InputScript::Save(const std::string& filePath) const {
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    out << ToJson();
    // Closed before the check because buffered text may only reach the disk here. A file that
    // couldn't be opened shows up in the same test, since the stream is already in a failed state.
    out.close();
    if (!out) {
        Log::Error("Input script {0}: cannot write the file", filePath);
        return false;
    }
    return true;
}

}  // namespace engine
