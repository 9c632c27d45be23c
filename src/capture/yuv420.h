#pragma once

#include <array>
#include <cstdint>

#include "frame/buffers.h"

// The frame as the H.264 recording stores it: every pixel repeated 5 across and 6 down
// (1600 x 1200, 4:3 with square pixels), as BT.709 limited-range Y'CbCr 4:2:0 from the
// full-range RGB of the palette.
inline constexpr int kYuvRepeatX = 5;
inline constexpr int kYuvRepeatY = 6;
inline constexpr int kYuvWidth = kScreenWidth * kYuvRepeatX;
inline constexpr int kYuvHeight = kScreenHeight * kYuvRepeatY;

// One palette colour: Y' as stored, Cb and Cr in 1/256 steps so that two can be averaged
// before rounding.
struct YuvColour {
    uint8_t y;
    int32_t cb256;
    int32_t cr256;
};
std::array<YuvColour, 256> yuvColours(const Palette& palette);

// The same planes from a picture of 1600 x 1200 pixels of red, green, blue and alpha bytes
// (alpha unused), each chroma sample the mean of its 2 x 2 pixels.
void rgbaToYuv420(const uint8_t* rgba, uint8_t* const planes[3], const int strides[3]);

// Writes the three planes (Y' 1600 x 1200, Cb and Cr 800 x 600) with the given strides. A
// chroma sample covers two columns of the repetition; where those come from two frame
// pixels (every fifth sample), it is their mean, as a 2 x 2 box filter gives.
void repeatToYuv420(const BackBuffer& frame, const Palette& palette, uint8_t* const planes[3],
                    const int strides[3]);
