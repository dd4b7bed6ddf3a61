/*
 * Checks the wait a pacer asks for after a frame, which is what the frame left of the display's
 * period, or zero when it used it all.
 */
#include "app/FramePacer.h"

#include <gtest/gtest.h>

namespace {

using lawnkeep::FramePacer;

TEST(FramePacerTest, AFrameDoneEarlyRestsTheRestOfTheDisplaysPeriod) {
    struct Case {
        const char* what;
        int refreshRate;
        double took;
        double wait;
    };
    // At 60 Hz a 4 ms frame leaves 16.67 - 4 = 12.67 ms.
    const Case cases[] = {
        {"early at 60 Hz", 60, 0.004, 1.0 / 60 - 0.004},
        {"early at 120 Hz", 120, 0.002, 1.0 / 120 - 0.002},
        {"presented with vsync", 60, 1.0 / 60, 0.0},
        {"late", 60, 0.05, 0.0},
        {"unknown rate", 0, 0.004, 1.0 / FramePacer::kFallbackRefreshRate - 0.004},
        {"nonsense rate", -30, 0.004, 1.0 / FramePacer::kFallbackRefreshRate - 0.004},
    };
    for (const Case& c : cases) {
        const double start = 1000.0;
        EXPECT_NEAR(FramePacer(c.refreshRate).WaitAfter(start, start + c.took), c.wait, 1e-9)
            << c.what;
    }
}

}  // namespace
