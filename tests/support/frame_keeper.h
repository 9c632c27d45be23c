#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/buffers.h"
#include "platform/platform.h"

// A platform that keeps what the frame loop shows it: the modes it sets, the palette, and the
// frames it presents, every one or (keepEvery false, for long runs) only the last. A key waits
// once keyAfter frames were presented; the clock stands still.
struct FrameKeeper : Platform {
    void enterMode(uint8_t mode) override { modes.push_back(mode); }
    void setPalette(const Palette& p) override { palette = p; }
    void presentFrame(const BackBuffer& frame) override {
        if (keepEvery || frames.empty())
            frames.push_back(frame);
        else
            frames.back() = frame;
        ++presented;
    }
    bool keyWaiting() override { return presented >= keyAfter; }
    uint16_t clockMilliseconds() override { return 0; }

    // The frame presented last; a blank one before the first.
    const BackBuffer& lastFrame() const {
        static const BackBuffer blank{};
        return frames.empty() ? blank : frames.back();
    }

    std::size_t keyAfter = SIZE_MAX;
    bool keepEvery = true;
    std::vector<uint8_t> modes;
    Palette palette{};
    std::vector<BackBuffer> frames;
    std::size_t presented = 0;
};
