#pragma once

// The VGA and the keyboard of a DOS PC, reached from 32-bit protected mode: the BIOS video
// service for the modes, the DAC's ports for the colour table, the picture copied into the VGA's
// memory at 0xA0000, DOS's keyboard test and its time of day.
#include "platform/platform.h"

struct DosPlatform final : Platform {
    void enterMode(uint8_t mode) override;        // INT 10h, AH = 00h
    void setPalette(const Palette& palette) override; // ports 3C8h and 3C9h
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;           // INT 21h, AH = 0Bh: the key stays unread
    uint16_t clockMilliseconds() override; // INT 21h, AH = 2Ch: hundredths of a second, times 10
};
