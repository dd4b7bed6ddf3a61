/*
 * Records pause and quit notices in a list and checks that Application raises them only on a real
 * change of state. FrameLoop::Reset runs on both sides of a test to clear observers and state.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"

namespace engine {
namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Reset();
        // The handlers capture the fixture, so the Reset in TearDown has to drop them before it is
        // destroyed.
        Application::OnPause().Add(
            [this](bool paused) { heard.push_back(paused ? "pause" : "resume"); });
        Application::OnQuit().Add([this] { heard.push_back("quit"); });
    }
    void TearDown() override { FrameLoop::Reset(); }

    std::vector<std::string> heard;
};

// A window that loses the focus and then goes to the background reports two pauses.
TEST_F(ApplicationTest, PausesAreRaisedOnlyWhenTheStateChanges) {
    // Five notices make three changes: the second true and the second false repeat the current
    // state.
    for (bool paused : {true, true, false, false, true}) {
        Application::NotifyPause(paused);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "resume", "pause"}));
    EXPECT_TRUE(Application::isPaused());
}

TEST_F(ApplicationTest, QuitIsRaisedOnce) {
    Application::NotifyQuit();
    Application::NotifyQuit();
    EXPECT_EQ(heard, std::vector<std::string>{"quit"});
}

TEST_F(ApplicationTest, ANewWorldForgetsObserversAndTheQuitRequest) {
    Application::Quit();
    Application::NotifyPause(true);
    ASSERT_TRUE(Application::quitRequested());
    FrameLoop::Reset();
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_FALSE(Application::isPaused());
    heard.clear();
    // The state is back to running, so these would be raised again; silence means the observers
    // are gone.
    Application::NotifyPause(true);
    Application::NotifyQuit();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace engine
