#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/buffers.h"

// The 8-bit intensity that a 6-bit palette component stands for (63 becomes 255).
inline uint8_t expand6To8(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// Every palette entry as an opaque 0xAARRGGBB colour; only the low 6 bits of each component
// count, as in the display's colour table.
inline std::array<uint32_t, 256> argbColours(const Palette& palette) {
    std::array<uint32_t, 256> colours{};
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const uint32_t r = expand6To8(palette[3 * k] & 63);
        const uint32_t g = expand6To8(palette[3 * k + 1] & 63);
        const uint32_t b = expand6To8(palette[3 * k + 2] & 63);
        colours[k] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return colours;
}
