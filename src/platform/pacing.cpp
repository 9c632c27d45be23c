#include "platform/pacing.h"

#include <algorithm>

namespace {

PaceClock::duration periodOf(int fps) {
    return std::chrono::duration_cast<PaceClock::duration>(
        std::chrono::duration<double>(1.0 / fps));
}

} // namespace

void startSelfPacing(Pacing& pacing, int fps, PaceClock::time_point now) {
    pacing.mode = Pacing::Mode::self;
    pacing.framePeriod = periodOf(fps);
    pacing.deadline = now;
}

void startVsyncCheck(Pacing& pacing, int refreshHz) {
    pacing.mode = Pacing::Mode::measuring;
    pacing.refreshPeriod = periodOf(refreshHz > 0 ? refreshHz : 60);
    pacing.presents = 0;
}

PaceClock::time_point afterPresent(Pacing& pacing, PaceClock::time_point now) {
    const PaceClock::time_point previous = pacing.lastPresent;
    PaceClock::time_point until = now;
    ++pacing.presents;
    switch (pacing.mode) {
    case Pacing::Mode::unpaced:
        break;
    case Pacing::Mode::self:
        pacing.deadline += pacing.framePeriod;
        if (pacing.deadline < now)
            pacing.deadline = now; // fell behind: carry on from here, without a burst
        until = pacing.deadline;
        break;
    case Pacing::Mode::measuring:
        if (pacing.presents == kMeasureSkip) {
            pacing.measureStart = now;
        } else if (pacing.presents == kMeasureSkip + kMeasureIntervals) {
            // Presents that wait for the display come one refresh apart; far quicker ones
            // do not wait at all.
            const auto average = (now - pacing.measureStart) / kMeasureIntervals;
            if (average < pacing.refreshPeriod / 2)
                startSelfPacing(pacing, kDefaultFps, now);
            else
                pacing.mode = Pacing::Mode::vsync;
        }
        break;
    case Pacing::Mode::vsync:
        // A present that stops waiting later on (a hidden window, say) must not turn the loop
        // into a busy one: never more than the default rate then.
        if (now - previous < pacing.refreshPeriod / 2)
            until = std::max(now, previous + periodOf(kDefaultFps));
        break;
    }
    pacing.lastPresent = until;
    return until;
}
