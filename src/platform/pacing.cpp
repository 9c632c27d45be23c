#include "platform/pacing.h"

#include <algorithm>
#include <cmath>

namespace {

PaceClock::duration periodOf(int hz) {
    return std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(1.0 / hz));
}

// The first refresh after t, counted in whole periods from the last present's return.
PaceClock::time_point nextRefreshAfter(const Pacing& pacing, PaceClock::time_point t) {
    if (t < pacing.lastPresent) return pacing.lastPresent + pacing.refreshPeriod;
    const auto periods = (t - pacing.lastPresent) / pacing.refreshPeriod + 1;
    return pacing.lastPresent + periods * pacing.refreshPeriod;
}

// Moves the schedule so that the current pass is due at now.
void restartAt(Pacing& pacing, PaceClock::time_point now) {
    pacing.start += now - passDue(pacing, pacing.pass);
}

} // namespace

PaceClock::time_point passDue(const Pacing& pacing, int64_t n) {
    // Whole nanoseconds from the start, so that no rounding adds up over a long run.
    const auto ns = std::chrono::nanoseconds(n * 1'000'000'000 / pacing.fps);
    return pacing.start + std::chrono::duration_cast<PaceClock::duration>(ns);
}

void startSelfPacing(Pacing& pacing, int fps) {
    pacing.mode = Pacing::Mode::self;
    pacing.fps = fps;
}

void startVsyncPacing(Pacing& pacing, int fps, int refreshHz) {
    pacing.mode = Pacing::Mode::measuring;
    pacing.fps = fps;
    pacing.refreshPeriod = periodOf(refreshHz > 0 ? refreshHz : 60);
    pacing.presents = 0;
}

PresentPlan planPresent(Pacing& pacing, PaceClock::time_point now) {
    if (pacing.mode == Pacing::Mode::unpaced) return {true, now};
    ++pacing.pass;
    if (!pacing.started) {
        pacing.started = true;
        pacing.start = now;
    }
    if (now - passDue(pacing, pacing.pass) > kMaxLag) restartAt(pacing, now);
    const PaceClock::time_point due = passDue(pacing, pacing.pass);

    switch (pacing.mode) {
    case Pacing::Mode::unpaced:
    case Pacing::Mode::measuring: // back-to-back presents show whether they wait
        return {true, now};
    case Pacing::Mode::self:
        if (due < now) {
            restartAt(pacing, now); // late: carry on from here, without a burst
            return {true, now};
        }
        return {true, due};
    case Pacing::Mode::vsync:
        break;
    }
    const PaceClock::time_point at = std::max(now, due);
    const bool superseded = passDue(pacing, pacing.pass + 1) <= nextRefreshAfter(pacing, at);
    if (superseded && now - pacing.lastPresent < kMaxUnshown) return {false, now};
    return {true, at};
}

void presentReturned(Pacing& pacing, PaceClock::time_point now) {
    const PaceClock::time_point previous = pacing.lastPresent;
    pacing.lastPresent = now;
    ++pacing.presents;
    if (pacing.mode == Pacing::Mode::measuring) {
        if (pacing.presents == kMeasureSkip) {
            pacing.measureStart = now;
        } else if (pacing.presents == kMeasureSkip + kMeasureIntervals) {
            // Presents that wait for the display come one refresh apart; far quicker ones
            // do not wait at all.
            const auto average = (now - pacing.measureStart) / kMeasureIntervals;
            if (average < pacing.refreshPeriod / 2) {
                pacing.mode = Pacing::Mode::self;
            } else {
                pacing.mode = Pacing::Mode::vsync;
                pacing.refreshPeriod = average;
            }
        }
    } else if (pacing.mode == Pacing::Mode::vsync) {
        // Presents that return a whole number of refreshes apart keep the measured period in
        // step with the display; anything else (a stall, a hidden window) is left out.
        const double interval = std::chrono::duration<double>(now - previous).count();
        const double period = std::chrono::duration<double>(pacing.refreshPeriod).count();
        const double refreshes = std::round(interval / period);
        if (refreshes >= 1 && refreshes <= 4 &&
            std::abs(interval - refreshes * period) < period / 4) {
            const double adjusted = period + (interval / refreshes - period) / 16;
            pacing.refreshPeriod = std::chrono::duration_cast<PaceClock::duration>(
                std::chrono::duration<double>(adjusted));
        }
    }
}
