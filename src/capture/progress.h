#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/forwarding_platform.h"

// When the progress line is shown, by which clock: the first line once firstLine has passed
// since the start, then at most one every interval.
struct ProgressTiming {
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    Clock::duration firstLine = std::chrono::seconds(1);
    Clock::duration interval = std::chrono::milliseconds(250);
};

// Wraps a headless run's platform and shows on out how far the run has come: frames done of
// all, frames per second and the time left, on one line rewritten in place a few times a
// second. Short runs show nothing: the first line comes after a second.
struct ProgressPlatform final : ForwardingPlatform {
    using Clock = ProgressTiming::Clock;

    // out null: nothing is shown.
    ProgressPlatform(Platform& wrapped, uint64_t totalFrames, std::ostream* out,
                     ProgressTiming timing = {});

    void presentFrame(const BackBuffer& frame) override;

    uint64_t total;
    std::ostream* out;
    ProgressTiming timing;
    uint64_t done = 0;
    Clock::time_point start;
    Clock::time_point lastShown{};
    bool shown = false;
};

// Ends the progress line, if one was shown, with the final count.
void finishProgress(ProgressPlatform& progress);

// "1234/70000 frames, 812 fps, 1:24 left" after the given seconds.
std::string progressLine(uint64_t done, uint64_t total, double seconds);
