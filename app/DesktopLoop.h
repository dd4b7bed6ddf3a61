#pragma once

#include <cstdint>

namespace lawnkeep {

class RunLimit;

// The windowed loop, one host frame at a time so that a browser can drive it too: read the
// window's events, run the fixed steps that real time has made due (a few at most, so a stall
// slows the game instead of making it race to catch up), then draw once.
class DesktopLoop {
public:
    static constexpr int kMaxStepsPerFrame = 5;

    explicit DesktopLoop(RunLimit& limit);

    // False once the window was closed or the run reached its end.
    bool Frame();
    void Run() {
        while (Frame()) {
        }
    }

private:
    RunLimit& limit_;
    uint64_t lastCounter_;
    double accumulated_ = 0.0;
};

}  // namespace lawnkeep
