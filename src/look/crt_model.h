#pragma once

#include <algorithm>
#include <cstdint>

// The CRT look as a function of one output pixel: its place in the picture's rectangle (in
// device pixels), the rectangle's size, and the 320 x 200 frame's colours (8-bit sRGB
// values). docs/crt.md gives the reasons for every number here. The processor's picture
// (crt_picture.h), the float reference (crt_reference.h) and the fragment shader
// (crt.frag, which gets these numbers as constants from crt_shader.cpp) all evaluate it.
//
// Everything that decides which source pixel, which beam row or which blend weight a pixel
// takes is integer arithmetic on non-negative numbers, so that every implementation makes
// the same choice; only smooth functions of those integers are left to floating point.

namespace crt {

inline constexpr int kSourceWidth = 320;
inline constexpr int kSourceHeight = 200;

// Beam lines: 400 (each row scanned twice) where every line gets 3 device rows or more; 200
// (one band a row) where a row gets 3 or more; below that the rows without line structure.
inline constexpr int kScanLines = 400;
inline constexpr int kMinRowsPerLine = 3;

inline constexpr int linesFor(int pictureHeight) {
    if (pictureHeight >= kMinRowsPerLine * kScanLines) return kScanLines;
    if (pictureHeight >= kMinRowsPerLine * kSourceHeight) return kSourceHeight;
    return 0;
}

// The beam's half-width, in half bands (1: it reaches the band's edge), at no light and at
// full light; in between it follows the channel's light.
inline constexpr double kBeamDark = 0.8;
inline constexpr double kBeamBright = 2.2;

// The horizontal ramp between two columns: at least kRampMin / 256 of a source column wide,
// and never narrower than one device pixel.
inline constexpr int kRampMin = 77;

// The mask: stripes of red, green and blue one device column each, on pictures at least
// kMaskMinWidth device pixels wide. A channel's own stripe lets kMaskBright / 256 of its
// light through, the other two kMaskDim / 256 each.
inline constexpr int kMaskMinWidth = 1920;
inline constexpr int kMaskBright = 341;
inline constexpr int kMaskDim = 218;

// The largest picture side the integer mapping is exact for (its products stay in 31 bits).
inline constexpr int kMaxPictureSide = 16384;

// Where output column x of a picture pictureWidth columns wide takes its light from: the
// light of source column first (-1 and 320 are black) blended with that of first + 1 by
// weight / 256.
struct Column {
    int first = 0;
    int weight = 0; // 0..256
};

inline Column columnAt(int x, int pictureWidth) {
    // 256 (x + 0.5) 320 / width - 128 (the column's centre among the source columns' centres,
    // in 1/256 of a column), 256 more so that it is never negative.
    const int64_t at = ((int64_t{2} * x + 1) * kSourceWidth + pictureWidth) * 128 / pictureWidth;
    Column c;
    c.first = static_cast<int>(at >> 8) - 1;
    const int f = static_cast<int>(at & 255);
    // The ramp centred between the two columns, t / 256 of a column wide; 640 t keeps the
    // dividend positive.
    const int t = std::max(kRampMin, (256 * kSourceWidth + pictureWidth - 1) / pictureWidth);
    const int w = std::clamp((256 * f + 640 * t - 32768) / t - 512, 0, 256);
    // Smoothed at its ends: w^2 (3 - 2 w), in 1/256.
    c.weight = (w * w * (768 - 2 * w) + 32768) >> 16;
    return c;
}

// Which band output row y of a picture pictureHeight rows tall lies in: the source row it
// shows, and its place among the band's rows (row of rows).
struct Row {
    int source = 0;
    int row = 0, rows = 1;
};

inline Row rowAt(int y, int pictureHeight) {
    const int lines = linesFor(pictureHeight);
    const int bands = lines == 0 ? kSourceHeight : lines;
    // The last band whose first row, bands' j pictureHeight / bands, is y or before.
    const int j = static_cast<int>((int64_t{bands} * (y + 1) - 1) / pictureHeight);
    const int top = static_cast<int>(int64_t{j} * pictureHeight / bands);
    const int next = static_cast<int>(int64_t{j + 1} * pictureHeight / bands);
    Row r;
    r.source = j * kSourceHeight / bands;
    r.row = y - top;
    r.rows = lines == 0 ? 1 : next - top; // without lines every row is the band's middle
    return r;
}

// The beam's profile at distance d from its centre (in half bands) for a half-width s.
inline double profile(double d, double s) {
    const double q = 1.0 - (d / s) * (d / s);
    return q > 0.0 ? q * q : 0.0;
}

// The light (0..1) of a beam of channel value c (0..255) in row row of a band rows tall: the
// channel's light (c / 255)^2 times the square of the row's share of the band, whose mean
// is 1, so that the band's mean value on the display stays c. Where the brightest row would
// pass full light the profile is flattened (its shares drawn towards 1) just enough that it
// does not: the beam fills its band instead of saturating.
inline double beamLight(int c, int row, int rows) {
    const double v = c / 255.0;
    const double light = v * v;
    if (rows < kMinRowsPerLine || c == 0) return light;
    const double s = kBeamDark + (kBeamBright - kBeamDark) * light;
    double sum = 0.0;
    for (int k = 0; k < rows; ++k) sum += profile(std::abs(2 * k + 1 - rows) / double(rows), s);
    const double raw = profile(std::abs(2 * row + 1 - rows) / double(rows), s) * rows / sum;
    const double peak = profile((rows % 2) / double(rows), s) * rows / sum; // the middle row's
    const double flatten = peak > 1.0 ? std::min(1.0, (1.0 - v) / (v * (peak - 1.0))) : 1.0;
    const double share = 1.0 + flatten * (raw - 1.0);
    return std::min(1.0, light * share * share);
}

// The mask's factor (in 1/256) for channel channel (0 red, 1 green, 2 blue) in output
// column x of the picture (from its left edge).
inline int maskAt(int x, int channel, int pictureWidth) {
    if (pictureWidth < kMaskMinWidth) return 256;
    return x % 3 == channel ? kMaskBright : kMaskDim;
}

} // namespace crt
