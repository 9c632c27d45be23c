#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture_layout.h"

// The window's picture made on the processor: the frame's palette indices become colours and
// are scaled to the window in one pass, in integers, so that every machine makes the same
// bytes, and the same as the graphics path's shader (gpu/shaders/sharp.frag): sharp and integer
// scale up nearest-neighbour by whole factors and then linearly down to the exact size,
// nearest goes straight there.

// Where one line of output (a column, or a row) takes its colour from: the source line first,
// blended with the source line second by weight / 256 (0: first alone).
struct AxisStep {
    uint16_t first = 0, second = 0;
    uint16_t weight = 0; // 0..255
};

inline constexpr int kWeightBits = 8;

// The steps of target output lines showing source lines. factor 0: nearest-neighbour;
// factor 1 or more: the source scaled up factor times, nearest-neighbour, then sampled
// linearly at the centres of the output lines (as a graphics processor does, to 1 / 256 of a
// line). Sizes of 1 or more.
std::vector<AxisStep> axisSteps(int source, int target, int factor);

// A colour a blended with b by weight / 256, each of the four bytes on its own and rounded to
// the nearest (halves up): (a (256 - weight) + b weight + 128) / 256. Two bytes at a time,
// 16 bits apart, which their sum never overflows (255 x 256 + 128).
inline uint32_t blendColour(uint32_t a, uint32_t b, uint32_t weight) {
    constexpr uint32_t kEven = 0x00FF00FFu, kHalf = 0x00800080u;
    const uint32_t keep = 256 - weight;
    const uint32_t even = ((a & kEven) * keep + (b & kEven) * weight + kHalf) >> kWeightBits;
    const uint32_t odd = ((a >> 8 & kEven) * keep + (b >> 8 & kEven) * weight + kHalf);
    return (even & kEven) | (odd & ~kEven);
}

// The tables of one output size, made again when the size or the scaler changes, and the
// frame's lines already scaled across.
struct CpuScaler {
    Scaler scaler = Scaler::sharp;
    int pictureHeight = 0;
    int width = 0, height = 0; // the output's
    PictureLayout layout;
    std::vector<AxisStep> columns, rows;  // of the picture within the output
    std::vector<uint16_t> columnFirst;    // the source column of each column: columns' first
    std::vector<uint16_t> blendedColumns; // the columns that blend two source pixels
    std::vector<uint32_t> lines;          // two output rows of source rows scaled across
    int lineRow[2] = {-1, -1};
    bool barsFilled = false; // whether the rows' bars are barColour
    uint32_t barColour = 0;
    // The output columns that show source column x (of the picture, from its left edge):
    // from spanFirst[x] to spanLast[x], none where the first is past the last.
    std::vector<int32_t> spanFirst, spanLast;
    std::vector<int32_t> rowSpanFirst, rowSpanCount; // of the picture's rows drawing changes
    // What the output was last drawn from, and where: the frame, its colours, the bars'.
    bool drawn = false;
    const uint8_t* drawnPixels = nullptr;
    std::ptrdiff_t drawnPitch = 0;
    std::vector<uint8_t> drawnFrame;
    std::array<uint32_t, 256> drawnColours{};
    uint32_t drawnBlack = 0;
};

// Makes the tables for an output of width x height pixels (either 0: nothing to draw) with
// the picture pictureHeight rows tall (see layoutPicture).
void prepareCpuScaler(CpuScaler& scaler, Scaler kind, int pictureHeight, int width, int height);

// Draws frame (320 x 200 palette indices) in colours (256 entries, in the output's pixel
// format) into the output, 4 bytes a pixel, rows pitch bytes apart: the picture where the
// layout puts it, black around it.
void scalePicture(CpuScaler& scaler, const uint8_t* frame, const uint32_t* colours, uint32_t black,
                  uint8_t* pixels, std::ptrdiff_t pitch);

// A rectangle of the output's pixels.
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The same picture as scalePicture, for an output that still holds, untouched, what the last
// scalePicture or scalePictureChanges with these tables wrote into it: only the output pixels
// whose source pixels changed since are written again. Everything is, as by scalePicture,
// where the pixels, the pitch or the colours are not those of the last drawing. Gives the
// rectangle around the pixels written (none: nothing changed).
PixelArea scalePictureChanges(CpuScaler& scaler, const uint8_t* frame, const uint32_t* colours,
                              uint32_t black, uint8_t* pixels, std::ptrdiff_t pitch);
