#pragma once

namespace lawnkeep {

// Frames no faster than the display shows them. With vertical sync the present already waits
// for the display and nothing is left to wait; without it (a driver that offers none, a
// phone's power saving) the loop sleeps the rest of the frame instead of spinning a core.
class FramePacer {
public:
    // When the display does not say.
    static constexpr int kFallbackRefreshRate = 60;

    // The display's frames per second; 0 or less when unknown.
    explicit FramePacer(int refreshRate);

    double period() const { return period_; }
    // Seconds to sleep after a frame that began at frameStart and was presented by now.
    double WaitAfter(double frameStart, double now) const;

private:
    double period_;
};

}  // namespace lawnkeep
