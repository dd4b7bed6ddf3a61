/*
 * Turns a refresh rate into a frame period and works out how much of it is left.
 */
#include "app/FramePacer.h"

namespace lawnkeep {

FramePacer::FramePacer(int refreshRate)
    : period_(1.0 / (refreshRate > 0 ? refreshRate : kFallbackRefreshRate)) {}

double FramePacer::WaitAfter(double frameStart, double now) const {
    const double left = frameStart + period_ - now;
    return left > 0.0 ? left : 0.0;
}

}  // namespace lawnkeep
