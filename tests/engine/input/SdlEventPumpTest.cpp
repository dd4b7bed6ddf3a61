/*
 * Checks how SdlEventPump::Poll turns SDL's events into pause and resume calls and a quit flag.
 * The tests push events into SDL's queue, Poll takes them out, and the listener added in SetUp
 * writes each pause change into heard, in order.
 */
#include "engine/input/SdlEventPump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"

namespace engine {
namespace {

// Events pushed into SDL's queue, as the system would send them, without a window.
class SdlEventPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        FrameLoop::Reset();
        // The listener holds this fixture's address, so it must not be called once the test is
        // over.
        Application::OnPause().Add(
            [this](bool paused) { heard.push_back(paused ? "pause" : "resume"); });
    }
    void TearDown() override {
        FrameLoop::Reset();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    static void PushWindow(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        // SDL copies the event into its queue, so a local one is enough.
        SDL_PushEvent(&e);
    }
    static void Push(SDL_EventType type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }

    std::vector<std::string> heard;
};

TEST_F(SdlEventPumpTest, FocusAndBackgroundChangesPauseAndResumeTheApp) {
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(SdlEventPump::Poll().quit);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    Push(SDL_APP_WILLENTERBACKGROUND);
    Push(SDL_APP_DIDENTERFOREGROUND);
    // One Poll handles all three waiting events in the order they were pushed.
    EXPECT_FALSE(SdlEventPump::Poll().quit);
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));
}

TEST_F(SdlEventPumpTest, TheSystemEndingTheAppIsAQuitRequest) {
    for (SDL_EventType type : {SDL_QUIT, SDL_APP_TERMINATING}) {
        Push(type);
        EXPECT_TRUE(SdlEventPump::Poll().quit) << type;
    }
}

}  // namespace
}  // namespace engine
