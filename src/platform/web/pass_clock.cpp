#include "platform/web/pass_clock.h"

#include <cmath>

namespace {

// Browser time stamps are fractional milliseconds; whole microseconds are finer than any
// refresh and keep the sums exact.
int64_t toMicros(double millis) {
    if (!(millis > 0)) return 0;      // also NaN
    if (millis > 1e15) millis = 1e15; // thirty thousand years: far beyond any page's life
    return std::llround(millis * 1000.0);
}

} // namespace

void startPassClock(PassClock& clock, int32_t fps) {
    const bool hidden = clock.hidden;
    clock = PassClock{};
    clock.fps = fps > 0 ? fps : 1;
    clock.hidden = hidden;
}

void setPassClockHidden(PassClock& clock, bool hidden) {
    if (hidden == clock.hidden) return;
    clock.hidden = hidden;
    if (!hidden) clock.resync = true;
}

int32_t maxPassesPerRefresh(int32_t fps) {
    return fps >= 8 ? fps / 4 : 1; // 70 fps: 17 passes
}

int32_t passesDue(PassClock& clock, double nowMillis) {
    const int64_t now = toMicros(nowMillis);
    if (clock.hidden) return 0;
    if (!clock.started) {
        clock.started = true;
        clock.lastMicros = now;
        clock.credit = 0;
        return 1; // the first pass runs as soon as the clock starts
    }
    if (clock.resync) {
        clock.resync = false;
        clock.lastMicros = now;
        return 0;
    }
    const int64_t elapsed = now > clock.lastMicros ? now - clock.lastMicros : 0;
    clock.lastMicros = now > clock.lastMicros ? now : clock.lastMicros;

    const int32_t most = maxPassesPerRefresh(clock.fps);
    // A backlog beyond what one refresh may run is dropped before it can overflow.
    const int64_t cap = int64_t{most + 1} * kMicrosPerSecond;
    const int64_t owed = elapsed >= cap / clock.fps ? cap : elapsed * clock.fps;
    clock.credit += owed;
    int64_t due = clock.credit / kMicrosPerSecond;
    clock.credit %= kMicrosPerSecond;
    if (due > most) {
        due = most;
        clock.credit = 0;
    }
    return static_cast<int32_t>(due);
}
