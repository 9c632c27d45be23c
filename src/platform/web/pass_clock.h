#pragma once

#include <cstdint>

#include "platform/platform.h"

// The browser calls the page once per display refresh (60, 120, 144 Hz ...); the demo keeps
// its own rate of fps passes per second. Each call is told the refresh's time stamp and
// answers how many passes are due by then. Time is counted in whole microseconds times fps,
// so that the rate holds exactly over any stretch of time, without drift.
struct PassClock {
    int32_t fps = kDefaultFps;
    int64_t lastMicros = 0;
    int64_t credit = 0; // microseconds x fps owed since the last pass was due
    bool started = false;
    bool hidden = false; // the page is hidden: no passes are due
    bool resync = false; // the next refresh only takes its time stamp (after a pause)
};

inline constexpr int64_t kMicrosPerSecond = 1'000'000;

// The clock starts at the next refresh, which runs the first pass at once.
void startPassClock(PassClock& clock, int32_t fps);

// The page was hidden or shown again: the time while it is hidden does not count.
void setPassClockHidden(PassClock& clock, bool hidden);

// Passes due at the refresh at nowMillis (the browser's time stamp in milliseconds). After a
// stall no more than a quarter second's worth of passes (at least one) is run, and the rest
// of the backlog is dropped. A time stamp earlier than the last counts as no time passed.
int32_t passesDue(PassClock& clock, double nowMillis);

// The most passes one refresh runs: a quarter second's worth, at least one.
int32_t maxPassesPerRefresh(int32_t fps);
