#pragma once

#include <cstddef>
#include <cstdint>

// The byte layout of a ZSoft PCX file of 8 bits per pixel in one plane. A 128-byte header
// (16-bit fields little-endian) is followed by the run-length encoded image lines; a
// 256-colour file ends in a marker byte and the colour table of 256 (red, green, blue), 8 bits
// each.
namespace pcx {

inline constexpr std::size_t kHeaderSize = 128; // the image data start here
inline constexpr std::size_t kManufacturer = 0; // kZsoft: a PCX file
inline constexpr std::size_t kVersion = 1;      // 5: version 3.0 and later
inline constexpr std::size_t kEncoding = 2;     // kRunLength
inline constexpr std::size_t kBitsPerPixel = 3; // of one pixel in one plane
inline constexpr std::size_t kXMin = 4; // the image window, inclusive: xmin, ymin, xmax, ymax
inline constexpr std::size_t kYMin = 6;
inline constexpr std::size_t kXMax = 8;
inline constexpr std::size_t kYMax = 10;
inline constexpr std::size_t kHorizontalDpi = 12;
inline constexpr std::size_t kVerticalDpi = 14;
inline constexpr std::size_t kPlanes = 65;
inline constexpr std::size_t kBytesPerLine = 66; // of one plane
inline constexpr std::size_t kPaletteInfo = 68;  // 1: colour

inline constexpr uint8_t kZsoft = 0x0A;
inline constexpr uint8_t kRunLength = 1;

// An encoded byte with both top bits set starts a run: its low six bits count the copies (0 to
// 63) of the byte that follows. Any other byte stands for itself.
inline constexpr uint8_t kRunMask = 0xC0;
inline constexpr uint8_t kCountMask = 0x3F;

inline constexpr uint8_t kColourTableMarker = 0x0C;
inline constexpr long kColourTableSize = 768;

} // namespace pcx
