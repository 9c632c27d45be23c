#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/buffers.h"
#include "frame/colours.h"

// A picture of 8-bit red, green, blue and alpha per pixel (straight, not premultiplied alpha),
// rows top first, row stride 4 x width.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// How the bytes of each row of a PNG are laid out.
enum class PngPixels {
    indexed, // 1 byte a pixel, an index into the palette (colour type 3, 8 bits)
    rgba,    // 4 bytes a pixel: red, green, blue, alpha (colour type 6, 8 bits each)
};

// Everything of a PNG file but its rows.
struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    PngPixels pixels = PngPixels::indexed;
    std::array<uint8_t, 768> palette{}; // indexed: 256 entries of 8-bit red, green, blue
    // Pixels per unit across and down (unit unknown), written as pHYs when both are non-zero.
    uint32_t pixelsPerUnitX = 0;
    uint32_t pixelsPerUnitY = 0;
    std::vector<std::pair<std::string, std::string>> texts; // uncompressed tEXt: key, text
};

// Writes a PNG whose row y is the bytes at row(y): width bytes for indexed pixels, 4 x width
// for rgba. row is asked for each row once, top first. Returns false, with a reason in error,
// when the file cannot be written; a partly written file is removed.
bool writePngFile(const std::string& path, const PngImage& image,
                  const std::function<const uint8_t*(uint32_t y)>& row, std::string& error);

// Writes the frame as an indexed-colour PNG: colour type 3, 8 bits per pixel, 256 palette
// entries, each 6-bit component v shown as (v << 2) | (v >> 4). Returns false, with a reason
// in error, when the file cannot be written; a partly written file is removed.
bool writeIndexedPng(const std::string& path, const BackBuffer& frame, const Palette& palette,
                     std::string& error);

// Writes image as an 8-bit RGBA PNG. Returns false, with a reason in error, when the file
// cannot be written; a partly written file is removed.
bool writeRgbaPng(const std::string& path, const RgbaImage& image, std::string& error);
