#pragma once

#include <chrono>
#include <cstdint>

#include "platform/platform.h"

// When the window backend shows the frames the loop draws. The demo's clock runs at a fixed
// rate of passes per second: pass n of the run is due at start + n / fps, whatever the display.
//
// With vsync every present waits for the display's next refresh, and each refresh shows the
// most recent frame that is due by then: on a display faster than the demo a frame stays on
// for more than one refresh (the backend sleeps until a frame is due); on a slower one a pass
// whose frame would be followed by the next before the refresh comes is drawn but not
// presented. The first presents are measured to make sure they really wait, since some
// drivers and virtual displays grant vsync and return at once; then, and wherever presents do
// not wait, the backend sleeps to the demo's rate and presents every frame.
using PaceClock = std::chrono::steady_clock;

struct Pacing {
    enum class Mode { unpaced, measuring, vsync, self };
    Mode mode = Mode::unpaced;
    int fps = 0; // demo passes per second
    bool started = false;
    PaceClock::time_point start{};       // when pass 0 is due
    int64_t pass = -1;                   // the pass whose frame is being presented, from start
    PaceClock::duration refreshPeriod{}; // the display's, nominal until measured
    PaceClock::time_point lastPresent{}; // when the last present returned: a refresh, with vsync
    PaceClock::time_point measureStart{};
    int presents = 0;
};

inline constexpr int kMeasureSkip = 2;      // presents that may be slow while the window appears
inline constexpr int kMeasureIntervals = 8; // presents measured after those

// A pass later than this is not caught up with: the schedule starts again from it (a
// suspended machine, a debugger, a display that stopped for a long time).
inline constexpr std::chrono::milliseconds kMaxLag{500};
// Passes that draw more slowly than the demo's rate still show a frame this often.
inline constexpr std::chrono::milliseconds kMaxUnshown{100};

// Sleep to fps passes per second and present every frame.
void startSelfPacing(Pacing& pacing, int fps);

// Presents wait for a display refreshing refreshHz times a second (0: unknown, taken as 60);
// the demo runs at fps passes per second. The first presents show whether they really wait,
// else pacing falls back to startSelfPacing.
void startVsyncPacing(Pacing& pacing, int fps, int refreshHz);

// The decision for the frame of one pass, made when it has been drawn.
struct PresentPlan {
    bool present = true;        // false: a later frame is due by the time this one would show
    PaceClock::time_point at{}; // when to present it: the backend sleeps until then
};

// Called once per pass, at now, with its frame drawn.
PresentPlan planPresent(Pacing& pacing, PaceClock::time_point now);

// Called right after each present returns, at now.
void presentReturned(Pacing& pacing, PaceClock::time_point now);

// When pass n of the schedule is due.
PaceClock::time_point passDue(const Pacing& pacing, int64_t n);
