#include "engine/core/Log.h"
#include "engine/schedule/FrameLoop.h"
#include "engine/schedule/Time.h"

// Runs one second of frames on an empty scene and exits.
int main() {
    engine::FrameLoop::Run(60);
    engine::Log::Info("lawnkeep: {0} frames, {1:.2f} s of game time", engine::Time::frameCount(),
                      engine::Time::time());
    return 0;
}
