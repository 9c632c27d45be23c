#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/platform.h"

// Wraps a headless run's platform and shows on out how far the run has come: frames done of
// all, frames per second and the time left, on one line rewritten in place a few times a
// second. Short runs show nothing: the first line comes after a second.
struct ProgressPlatform final : Platform {
    using Clock = std::chrono::steady_clock;

    // out null: nothing is shown.
    ProgressPlatform(Platform& wrapped, uint64_t totalFrames, std::ostream* out);

    void setVideoMode(uint8_t mode) override;
    void setPalette(const Palette& newPalette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    bool nextInput(InputEvent& event) override;
    void setStatus(const std::string& text) override;

    Platform& inner;
    uint64_t total;
    std::ostream* out;
    uint64_t done = 0;
    Clock::time_point start;
    Clock::time_point lastShown{};
    bool shown = false;
};

// Ends the progress line, if one was shown, with the final count.
void finishProgress(ProgressPlatform& progress);

// "1234/70000 frames, 812 fps, 1:24 left" after the given seconds.
std::string progressLine(uint64_t done, uint64_t total, double seconds);
