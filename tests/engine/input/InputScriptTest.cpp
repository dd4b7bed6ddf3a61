/*
 * Checks that input scripts are parsed, ordered by time, mapped to frames and written back without
 * loss. Parse takes the text and a file name that serves only to label errors here, and gives an
 * empty result after logging one error if anything is wrong. Accepted events are sorted by time,
 * with ties left in file order, and FrameOf turns each time into a frame number at 60 frames a
 * second.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace {

using engine::InputScript;
using engine::KeyCode;
using engine::PointerButton;
using engine::PointSpace;
using engine::ScriptAction;

struct FrameCase {
    double t;
    int frame;
};

// Frame n stands for n / 60 seconds, and a time between two frames goes to the later one: 0.017 *
// 60 = 1.02 gives frame 2. A small excess is forgiven, so that rounded times stay on their frame:
// 2.5167 * 60 = 151.002 still gives 151, while 2.52 * 60 = 151.2 gives 152. Results stay between 1
// and 86400 * 60 = 5184000, and NaN gives 1.
TEST(InputScriptTest, AnEventBelongsToTheFirstFrameThatReachesItsTime) {
    const FrameCase cases[] = {
        {0.0, 1},
        {1.0 / 60.0, 1},
        {0.017, 2},
        {0.5, 30},
        {2.5, 150},
        {2.5167, 151},
        {2.51666667, 151},
        {151.0 / 60.0, 151},
        {2.52, 152},
        {1000.0, 60000},
        // Beyond what a script may hold: bounded, never an int overflow.
        {InputScript::kMaxTime, 5184000},
        {1e10, 5184000},
        {INFINITY, 5184000},
        {-1e300, 1},
        {NAN, 1},
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(c.frame, InputScript::FrameOf(c.t)) << "t = " << c.t;
    }
}

// The file is out of order on purpose: its first event, at 4 seconds, must end up last, and its
// last, at 0, first.
TEST(InputScriptTest, ReadsEveryKindOfEventInTimeOrder) {
    auto script = InputScript::Parse(R"([
        {"t": 4, "key": "Escape"},
        {"t": 2.5, "pointer": [3.1, -1.2], "space": "world", "press": "primary"},
        {"t": 2.5, "pointer": [0.5, 0.5], "space": "viewport"},
        {"t": 3, "down": "secondary"},
        {"t": 3.5, "up": "secondary", "keyDown": "A", "pointer": [10, 20]},
        {"t": 0, "keyUp": "F11"}
    ])",
                                     "play.json");
    ASSERT_TRUE(script);
    const auto& e = script->events();
    // Six objects give six events: pointer, button and key actions in one object stay together, as
    // e[4] shows.
    ASSERT_EQ(6u, e.size());
    EXPECT_EQ(0.0, e[0].t);
    EXPECT_EQ(ScriptAction::Up, e[0].keyAction);
    EXPECT_EQ(KeyCode::F11, e[0].key);
    EXPECT_EQ(PointSpace::World, e[1].space) << "same time keeps the file's order";
    EXPECT_EQ(ScriptAction::Press, e[1].buttonAction);
    EXPECT_FLOAT_EQ(3.1f, e[1].pointer->x);
    EXPECT_EQ(PointSpace::Viewport, e[2].space);
    EXPECT_EQ(ScriptAction::None, e[2].buttonAction);
    EXPECT_EQ(PointerButton::Secondary, e[3].button);
    EXPECT_EQ(ScriptAction::Down, e[3].buttonAction);
    EXPECT_EQ(PointSpace::Screen, e[4].space) << "screen unless said otherwise";
    EXPECT_EQ(ScriptAction::Up, e[4].buttonAction);
    EXPECT_EQ(ScriptAction::Down, e[4].keyAction);
    EXPECT_EQ(KeyCode::Escape, e[5].key);
    EXPECT_EQ(ScriptAction::Press, e[5].keyAction);
}

struct BadScript {
    const char* json;
    const char* error;
};

// Parsing stops at the first problem, so each text gives exactly one error. The expected text only
// has to be contained in the message, and several entries hold just its beginning.
TEST(InputScriptTest, TheFirstProblemIsNamedByFileAndPointer) {
    // Columns count from 1. The first text has 9 characters and fails at column 10, just past its
    // end. A number out of range is reported at its last character: 1e400 fills columns 8 to 12.
    // Pointer values must fit a float, so -3.5e38 is refused although a double can hold it.
    const BadScript cases[] = {
        {"[{\"t\": 1,", "play.json: malformed JSON at line 1, column 10"},
        {"[{\"t\": 1e400, \"key\": \"A\"}]", "play.json: number out of range at line 1, column 12"},
        {"[{\"t\": 99999999e9999ty}]", "play.json: number out of range at line 1, column 20"},
        {"[{\"t\": 1e10, \"key\": \"A\"}]",
         "play.json: /0/t: expected a time in seconds from 0 to 86400"},
        {"[{\"t\": 86400.001, \"key\": \"A\"}]", "play.json: /0/t: expected a time"},
        {"[{\"t\": 1, \"pointer\": [1e300, 0]}]", "play.json: /0/pointer: expected [x, y]"},
        {"[{\"t\": 1, \"pointer\": [0, -3.5e38]}]", "play.json: /0/pointer: expected [x, y]"},
        {"{\"t\": 1}", "play.json: (root): expected a list of events"},
        {"[3]", "play.json: /0: expected an object"},
        {"[{\"press\": \"primary\"}]", "play.json: /0/t: expected a time"},
        {"[{\"t\": -1, \"press\": \"primary\"}]", "play.json: /0/t: expected a time"},
        {"[{\"t\": \"soon\", \"press\": \"primary\"}]", "play.json: /0/t: expected a time"},
        {"[{\"t\": 1, \"key\": \"Escape\"}, {\"t\": 2}]",
         "play.json: /1: an event needs a pointer, a button or a key"},
        {"[{\"t\": 1, \"pointer\": [1]}]", "play.json: /0/pointer: expected [x, y]"},
        {"[{\"t\": 1, \"pointer\": [1, \"2\"]}]", "play.json: /0/pointer: expected [x, y]"},
        {"[{\"t\": 1, \"pointer\": [1, 2], \"space\": \"mars\"}]", "play.json: /0/space"},
        {"[{\"t\": 1, \"press\": \"middle\"}]", "play.json: /0/press: expected \"primary\""},
        {"[{\"t\": 1, \"press\": \"primary\", \"up\": \"primary\"}]",
         "play.json: /0/up: only one of press, down and up"},
        {"[{\"t\": 1, \"key\": \"Hyper\"}]", "play.json: /0/key: expected a key name"},
        {"[{\"t\": 1, \"key\": \"A\", \"keyUp\": \"A\"}]", "play.json: /0/keyUp: only one of"},
        {"[{\"t\": 1, \"key\": \"A\", \"presss\": \"primary\"}]",
         "play.json: /0/presss: unknown field"},
    };
    for (const BadScript& c : cases) {
        // Adds the script's text to any failure in this round, since the checks themselves do not
        // show which case is running.
        SCOPED_TRACE(c.json);
        engine::LogCapture log;
        EXPECT_FALSE(InputScript::Parse(c.json, "play.json"));
        ASSERT_EQ(1, log.Count(engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << log.lines()[0].message;
    }
}

// The limit itself is accepted, while 86400.001 is refused in the cases above.
TEST(InputScriptTest, TheLastMomentAScriptMayHoldIsADay) {
    auto script = InputScript::Parse(R"([{"t": 86400, "key": "A"}])", "play.json");
    ASSERT_TRUE(script);
    EXPECT_EQ(InputScript::FrameOf(script->events()[0].t), 5184000);
}

// Written last to first, with pairs of equal times: sorted once, ties in the file's order.
TEST(InputScriptTest, ALongScriptInReverseOrderIsSortedStably) {
    const int pairs = 100000;
    std::string json = "[";
    for (int i = pairs - 1; i >= 0; --i) {
        // Six decimals are printed, enough for steps of a hundredth: i = 5 gives "0.050000".
        const std::string t = std::to_string(i / 100.0);
        json += "{\"t\": " + t + ", \"key\": \"A\"}, {\"t\": " + t + ", \"key\": \"B\"}";
        json += i > 0 ? "," : "]";
    }
    auto script = InputScript::Parse(json, "long.json");
    ASSERT_TRUE(script);
    const auto& events = script->events();
    ASSERT_EQ(events.size(), static_cast<size_t>(2 * pairs));
    for (size_t i = 0; i < events.size(); ++i) {
        // Each time is shared by two events, so i / 2 recovers its step: events 4 and 5 both have
        // 0.02 seconds. The assertion ends the test at the first mismatch instead of reporting up
        // to 200000 of them.
        ASSERT_DOUBLE_EQ(events[i].t, static_cast<double>(i / 2) / 100.0) << i;
        ASSERT_EQ(events[i].key, i % 2 == 0 ? KeyCode::A : KeyCode::B) << i;
    }
}

// The error must include the path, so the user can tell which file could not be opened.
TEST(InputScriptTest, AMissingFileIsAnError) {
    engine::LogCapture log;
    EXPECT_FALSE(InputScript::Load("/nonexistent/play.json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nonexistent/play.json"));
}

TEST(InputScriptTest, WrittenScriptsReadBackTheSame) {
    auto script = InputScript::Parse(R"([
        {"t": 0.016667, "pointer": [0.25, 0.75], "space": "viewport", "down": "primary"},
        {"t": 0.033333, "up": "primary"},
        {"t": 1.5, "keyDown": "Escape"},
        {"t": 2, "pointer": [1, -2], "space": "world", "press": "secondary"}
    ])",
                                     "a.json");
    ASSERT_TRUE(script);
    auto again = InputScript::Parse(script->ToJson(), "b.json");
    ASSERT_TRUE(again);
    ASSERT_EQ(script->events().size(), again->events().size());
    for (size_t i = 0; i < script->events().size(); ++i) {
        const auto& a = script->events()[i];
        const auto& b = again->events()[i];
        // Frames are compared rather than raw times, so the written form may round a time as long
        // as it plays on the same frame: 0.033333 * 60 = 1.99998 has to stay frame 2.
        EXPECT_EQ(InputScript::FrameOf(a.t), InputScript::FrameOf(b.t));
        EXPECT_EQ(a.pointer.has_value(), b.pointer.has_value());
        // The space only says how to read a pointer position, so it is compared only where there
        // is one.
        if (a.pointer) {
            EXPECT_EQ(*a.pointer, *b.pointer);
            EXPECT_EQ(a.space, b.space);
        }
        EXPECT_EQ(a.buttonAction, b.buttonAction);
        EXPECT_EQ(a.button, b.button);
        EXPECT_EQ(a.keyAction, b.keyAction);
        EXPECT_EQ(a.key, b.key);
    }
}

TEST(KeyCodeTest, NamesRoundTrip) {
    // Runs up to Count, so a key added before it is covered at once and fails here until its name
    // maps back to it.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(key, engine::KeyFromName(engine::KeyName(key)));
    }
    EXPECT_FALSE(engine::KeyFromName("None"));
    // Names are case-sensitive: "Escape" is a key, "escape" is not.
    EXPECT_FALSE(engine::KeyFromName("escape"));
}

}  // namespace
