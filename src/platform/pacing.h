#pragma once

#include <chrono>

// When the window backend lets the next frame start. With vsync the present itself waits for
// the display; the first presents are measured to make sure it really does, since some
// drivers and virtual displays grant vsync and return at once. Without it the backend sleeps
// to a fixed frame rate, counted from a running deadline so that the rate holds on average.
using PaceClock = std::chrono::steady_clock;

inline constexpr int kDefaultFps = 70; // the refresh rate of VGA mode 13h

struct Pacing {
    enum class Mode { unpaced, measuring, vsync, self };
    Mode mode = Mode::unpaced;
    PaceClock::duration framePeriod{};   // self-paced frame time
    PaceClock::duration refreshPeriod{}; // the display's refresh, for the vsync check
    PaceClock::time_point deadline{};
    PaceClock::time_point lastPresent{};
    PaceClock::time_point measureStart{};
    int presents = 0;
};

inline constexpr int kMeasureSkip = 2;      // presents that may be slow while the window appears
inline constexpr int kMeasureIntervals = 8; // presents measured after those

// Sleep to fps frames per second from now on.
void startSelfPacing(Pacing& pacing, int fps, PaceClock::time_point now);

// Presents wait for a display refreshing refreshHz times a second (0: unknown, taken as 60);
// the first ones show whether they really do, else pacing falls back to kDefaultFps.
void startVsyncCheck(Pacing& pacing, int refreshHz);

// Called right after each present at now: the time to sleep until before the next frame
// (now itself: no sleep).
PaceClock::time_point afterPresent(Pacing& pacing, PaceClock::time_point now);
