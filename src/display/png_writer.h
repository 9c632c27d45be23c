#pragma once

#include <string>

#include "display/buffers.h"

// Writes the frame as an indexed-colour PNG: colour type 3, 8 bits per pixel, 256 palette
// entries, each 6-bit component v shown as (v << 2) | (v >> 4). Returns false, with a reason
// in error, when the file cannot be written; a partly written file is removed.
bool writeIndexedPng(const std::string& path, const BackBuffer& frame, const Palette& palette,
                     std::string& error);

// The 8-bit intensity that a 6-bit palette component stands for (63 becomes 255).
inline uint8_t expand6To8(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
