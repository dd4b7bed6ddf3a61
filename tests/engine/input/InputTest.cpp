/*
 * Drives the static Input class through the frame loop and checks in which frame each press,
 * release, key and tap arrives. Events enter through Queue or PlayScript, Step or Run carries them
 * into a frame, and Probe's Update writes down what a behaviour sees there. Tappable stands in for
 * a game object that reacts to a tap once the tap target query has named it. The queries are
 * static state that outlives a test, so the fixture clears them at the end. Frame numbers count
 * from 1, the first frame stepped.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::InputScript;
using engine::KeyCode;
using engine::Time;
using engine::Vector2;

// Writes down, frame by frame, what the game saw of the input.
class Probe final : public engine::ComponentOf<Probe, engine::Behaviour> {
public:
    struct Seen {
        int frame;
        Vector2 pointer;
    };
    std::vector<Seen> primaryDown, primaryUp, secondaryDown, escapeDown;
    // Frames in which the button read as held, so a press of one frame adds one entry and a longer
    // hold adds one per frame.
    std::vector<int> primaryHeld;

protected:
    void Update() override {
        // The pointer is sampled once for the whole frame, so every entry made in this Update
        // carries the position left by the last event the frame took in.
        Seen now{Time::frameCount(), Vector2(Input::mousePosition())};
        if (Input::GetMouseButtonDown(0))
            primaryDown.push_back(now);
        if (Input::GetMouseButtonUp(0))
            primaryUp.push_back(now);
        if (Input::GetMouseButtonDown(1))
            secondaryDown.push_back(now);
        if (Input::GetKeyDown(KeyCode::Escape))
            escapeDown.push_back(now);
        if (Input::GetMouseButton(0))
            primaryHeld.push_back(now.frame);
    }
};

// Drops the pointers so that a run can be compared with a plain list of frame numbers.
std::vector<int> Frames(const std::vector<Probe::Seen>& seen) {
    std::vector<int> frames;
    for (const auto& s : seen) {
        frames.push_back(s.frame);
    }
    return frames;
}

class InputTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        // World points in the scripts turn into screen points through this camera; standing at x
        // 0, y 0 it puts the world origin at the screen's centre.
        eye->transform()->SetPosition({0, 0, -10});
        camera_ = eye->AddComponent<engine::Camera>();
        probe_ = GameObject::Create("Probe")->AddComponent<Probe>();
    }
    void TearDown() override {
        // The tests' queries capture their locals by reference, so they must be gone before
        // anything can call them after the test body has returned.
        Input::SetTapTargetQuery({});
        Input::SetPointerOverUiQuery({});
        WorldTest::TearDown();
    }
    static InputScript Script(const char* json) {
        auto script = InputScript::Parse(json, "test");
        // ASSERT macros can't be used in a function that returns a value, so a script that fails
        // to parse marks the test failed and goes on as an empty one.
        EXPECT_TRUE(script);
        return script ? *script : InputScript();
    }

    engine::Camera* camera_ = nullptr;
    Probe* probe_ = nullptr;
};

TEST_F(InputTest, AReplayedScriptDeliversEachPressInTheFrameOfItsTimestamp) {
    // At 60 frames a second 0.5 s is frame 30, 0.51 s is 30.6 and arrives in 31, and 2.5167 s is
    // 151.002 and still arrives in 151. Time 0 arrives in frame 1, as there is no earlier frame to
    // take it.
    Input::PlayScript(Script(R"([
        {"t": 0, "pointer": [100, 100], "press": "primary"},
        {"t": 0.5, "pointer": [200, 300], "press": "primary"},
        {"t": 0.51, "press": "secondary"},
        {"t": 2.5167, "pointer": [1, 2], "space": "world", "press": "primary"},
        {"t": 3, "key": "Escape"}
    ])"));
    FrameLoop::Run(200);
    EXPECT_EQ((std::vector<int>{1, 30, 151}), Frames(probe_->primaryDown));
    EXPECT_EQ((std::vector<int>{2, 31, 152}), Frames(probe_->primaryUp)) << "a press lasts a frame";
    EXPECT_EQ((std::vector<int>{1, 30, 151}), probe_->primaryHeld);
    EXPECT_EQ((std::vector<int>{31}), Frames(probe_->secondaryDown));
    EXPECT_EQ((std::vector<int>{180}), Frames(probe_->escapeDown));
    EXPECT_EQ((Vector2{200, 300}), probe_->primaryDown[1].pointer);
    // World (1, 2) through the camera: 72 points a unit from the centre (640, 360).
    EXPECT_NEAR(712.0f, probe_->primaryDown[2].pointer.x, 1e-3f);
    EXPECT_NEAR(504.0f, probe_->primaryDown[2].pointer.y, 1e-3f);
}

TEST_F(InputTest, EventsQueuedBetweenFramesCountInTheNextFrame) {
    FrameLoop::Run(3);
    Input::Queue({InputEvent::Type::PointerMove, {10, 10}});
    // The button event brings its own position, which replaces the (10, 10) of the move before it
    // in the same frame.
    Input::Queue({InputEvent::Type::ButtonDown, {20, 30}});
    EXPECT_FALSE(Input::GetMouseButton(0)) << "not before the frame starts";
    FrameLoop::Step();
    Input::Queue({InputEvent::Type::ButtonUp, {25, 30}});
    Input::Queue({InputEvent::Type::ButtonDown, {25, 30}, engine::PointerButton::Secondary});
    Input::Queue({InputEvent::Type::ButtonUp, {25, 30}, engine::PointerButton::Secondary});
    FrameLoop::Step();
    // Frame 6 has no events: an edge reported again here would add a second entry to the lists
    // below.
    FrameLoop::Step();
    EXPECT_EQ((std::vector<int>{4}), Frames(probe_->primaryDown));
    EXPECT_EQ((Vector2{20, 30}), probe_->primaryDown[0].pointer);
    EXPECT_EQ((std::vector<int>{5}), Frames(probe_->primaryUp));
    EXPECT_EQ((std::vector<int>{5}), Frames(probe_->secondaryDown))
        << "down and up in one frame still count as a press";
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ((Vector2{25, 30}), Vector2(Input::mousePosition()));
}

TEST_F(InputTest, OutOfRangeButtonsAndNoKeyReadAsUp) {
    // With the primary button down, an index of -1 pulled up to 0 would read as pressed, so the
    // checks below tell rejecting from clamping.
    Input::Queue({InputEvent::Type::ButtonDown, {0, 0}});
    FrameLoop::Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    EXPECT_FALSE(Input::GetMouseButtonDown(2));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::None));
}

// Counts taps, and can take its object away in the middle of one.
class Tappable final : public engine::ComponentOf<Tappable, engine::Behaviour> {
public:
    int taps = 0;
    bool destroyOnTap = false;
    void OnMouseDown() override {
        ++taps;
        if (destroyOnTap) {
            engine::Object::Destroy(gameObject());
        }
    }
};

TEST_F(InputTest, APrimaryPressTapsTheObjectUnderThePointer) {
    GameObject* plant = GameObject::Create("Plant");
    auto* first = plant->AddComponent<Tappable>();
    auto* second = plant->AddComponent<Tappable>();
    auto* disabled = plant->AddComponent<Tappable>();
    // Shares the object with two enabled behaviours, so the tap has to pass over this one alone.
    disabled->SetEnabled(false);
    std::vector<Vector2> asked;
    Input::SetTapTargetQuery([&](Vector2 world) -> GameObject* {
        asked.push_back(world);
        return world.x > 0 ? plant : nullptr;
    });
    Input::PlayScript(Script(R"([
        {"t": 0.1, "pointer": [2, 1], "space": "world", "press": "primary"},
        {"t": 0.2, "pointer": [-2, 1], "space": "world", "press": "primary"},
        {"t": 0.3, "pointer": [2, 1], "space": "world", "press": "secondary"},
        {"t": 0.4, "pointer": [2, 1], "space": "world", "down": "primary"}
    ])"));
    // Thirty frames reach past 0.4 s, which is frame 24. The presses at 0.1 and 0.4 hit the plant,
    // the one at 0.2 asks but gets null, and the secondary one never asks.
    FrameLoop::Run(30);
    EXPECT_EQ(2, first->taps);
    EXPECT_EQ(2, second->taps);
    EXPECT_EQ(0, disabled->taps);
    ASSERT_EQ(3u, asked.size()) << "asked once per primary press only";
    EXPECT_NEAR(2.0f, asked[0].x, 1e-4f);
    EXPECT_NEAR(1.0f, asked[0].y, 1e-4f);
}

TEST_F(InputTest, NoTapWhileThePointerIsOverTheUi) {
    GameObject* plant = GameObject::Create("Plant");
    auto* tappable = plant->AddComponent<Tappable>();
    Input::SetTapTargetQuery([&](Vector2) { return plant; });
    bool overUi = true;
    // Captures overUi by reference, so changing the variable below changes the answer without
    // setting the query again.
    Input::SetPointerOverUiQuery([&] { return overUi; });
    Input::Queue({InputEvent::Type::ButtonDown, {1, 1}});
    FrameLoop::Step();
    EXPECT_EQ(0, tappable->taps);
    EXPECT_EQ(1u, probe_->primaryDown.size()) << "the press itself still counts";
    overUi = false;
    // The button is still down from the first frame; it has to come up before another down can
    // count as a new press.
    Input::Queue({InputEvent::Type::ButtonUp, {1, 1}});
    Input::Queue({InputEvent::Type::ButtonDown, {1, 1}});
    FrameLoop::Step();
    EXPECT_EQ(1, tappable->taps);
}

TEST_F(InputTest, ABehaviourMayDestroyItsObjectInsideTheTap) {
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Tappable>()->destroyOnTap = true;
    sun->AddComponent<Tappable>();
    // The query reads the object through a handle because the first tap destroys it, and a raw
    // pointer kept for the second press would dangle.
    engine::Handle<GameObject> handle(sun);
    int asked = 0;
    Input::SetTapTargetQuery([&](Vector2) {
        ++asked;
        return handle.Get();
    });
    Input::Queue({InputEvent::Type::ButtonDown, {1, 1}});
    FrameLoop::Step();
    EXPECT_FALSE(handle) << "collected at once; the second behaviour went with it";
    Input::Queue({InputEvent::Type::ButtonUp, {1, 1}});
    Input::Queue({InputEvent::Type::ButtonDown, {1, 1}});
    FrameLoop::Step();
    // The second press asks again although the object is gone, and an empty answer is simply no
    // tap.
    EXPECT_EQ(2, asked);
}

TEST_F(InputTest, WithoutTheUiOrPhysicsSeamsNothingIsOverUiAndNothingIsTapped) {
    EXPECT_FALSE(Input::IsPointerOverUI());
    Input::Queue({InputEvent::Type::ButtonDown, {1, 1}});
    FrameLoop::Step();
    EXPECT_EQ(1u, probe_->primaryDown.size());
}

TEST_F(InputTest, ARecordingReplaysTheSameFrames) {
    Input::StartRecording();
    Input::Queue({InputEvent::Type::PointerMove, {5, 5}});
    FrameLoop::Step();
    FrameLoop::Run(10);
    Input::Queue({InputEvent::Type::PointerMove, {300, 200}});
    // Two moves in one frame: only the later position matters to the game, and the recording is
    // checked at the end for having dropped the first.
    Input::Queue({InputEvent::Type::PointerMove, {320, 210}});
    Input::Queue({InputEvent::Type::ButtonDown, {320, 210}});
    FrameLoop::Step();
    FrameLoop::Run(4);
    Input::Queue({InputEvent::Type::ButtonUp, {330, 215}});
    Input::Queue(
        {InputEvent::Type::KeyDown, {330, 215}, engine::PointerButton::Primary, KeyCode::Escape});
    FrameLoop::Step();
    Input::Queue({InputEvent::Type::ButtonDown, {1000, 700}, engine::PointerButton::Secondary});
    // Frames so far: 1 for the first move, 2 to 11 idle, 12 the press, 13 to 16 held, 17 the
    // release and Escape, 18 the secondary press, ending at 20.
    FrameLoop::Run(3);
    std::string json = Input::recording().ToJson();
    // Copies the lists out before the reset, since probe_ is then pointed at a new Probe for the
    // replay.
    Probe first = *probe_;

    FrameLoop::Reset();
    probe_ = GameObject::Create("Probe")->AddComponent<Probe>();
    Input::PlayScript(Script(json.c_str()));
    // Five frames more than were recorded, so a late or repeated event would show up in the lists.
    FrameLoop::Run(25);

    EXPECT_EQ(Frames(first.primaryDown), Frames(probe_->primaryDown));
    EXPECT_EQ(Frames(first.primaryUp), Frames(probe_->primaryUp));
    EXPECT_EQ(Frames(first.secondaryDown), Frames(probe_->secondaryDown));
    EXPECT_EQ(Frames(first.escapeDown), Frames(probe_->escapeDown));
    EXPECT_EQ(first.primaryHeld, probe_->primaryHeld);
    // Stops the test here if the list is empty, as the next lines index into it.
    ASSERT_EQ(1u, probe_->secondaryDown.size());
    EXPECT_NEAR(1000.0f, probe_->secondaryDown[0].pointer.x, 1e-2f);
    EXPECT_NEAR(700.0f, probe_->secondaryDown[0].pointer.y, 1e-2f);
    EXPECT_EQ((std::vector<int>{12}), Frames(probe_->primaryDown));
    EXPECT_EQ(std::string::npos, json.find("[300.0,")) << "moves within a frame are merged";
}

}  // namespace
