#pragma once

#include <cstdint>

#include "display/buffers.h"

// What the frame loop needs from the machine it runs on: a 320 x 200 display of palette
// indices, its colour table, the keyboard and a clock. Each backend implements all of it.
struct Platform {
    virtual ~Platform() = default;

    // 0x13: the 320 x 200 picture with 256 colours is shown (its colour table is reset);
    // 0x03: back to the text display, the picture goes away.
    virtual void setVideoMode(uint8_t mode) = 0;

    // Loads the whole colour table; every component is a 6-bit intensity, 63 full.
    virtual void setPalette(const Palette& palette) = 0;

    // Shows the whole frame.
    virtual void presentFrame(const BackBuffer& frame) = 0;

    // Whether a keystroke is waiting. Never blocks and never consumes it: once a keystroke
    // has arrived, every later call answers true.
    virtual bool keyWaiting() = 0;

    // The millisecond part of the time of day, 0..999.
    virtual uint16_t clockMilliseconds() = 0;
};

inline constexpr uint8_t kModeGraphics = 0x13; // 320 x 200, 256 colours
inline constexpr uint8_t kModeText = 0x03;     // 80 x 25 colour text
