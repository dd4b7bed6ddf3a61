#pragma once

#include <cstdint>

#include "app/FramePacer.h"

namespace lawnkeep {

class RunLimit;

// The windowed loop, one host frame at a time so that a browser can drive it too: read the
// window's events, run the fixed steps that real time has made due (a few at most, so a stall
// slows the game instead of making it race to catch up), draw once, and rest until the
// display wants the next frame.
class DesktopLoop {
public:
    static constexpr int kMaxStepsPerFrame = 5;

    DesktopLoop(RunLimit& limit, int refreshRate);

    // Of the display the window is on; 0 when unknown.
    static int DisplayRefreshRate();

    // False once the window was closed or the run reached its end.
    bool Frame();
    // A frame without the rest after it, for a host that calls once per display refresh.
    bool Advance();
    void Run() {
        while (Frame()) {
        }
    }

private:
    // Nanoseconds of the monotonic clock.
    static uint64_t Now();
    static double Seconds(uint64_t counter);
    void RestUntilNextFrame(uint64_t frameStart) const;

    RunLimit& limit_;
    FramePacer pacer_;
    uint64_t lastCounter_;
    double accumulated_ = 0.0;
};

}  // namespace lawnkeep
