#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/buffers.h"

// A picture of 8-bit red, green, blue and alpha per pixel (straight, not premultiplied alpha),
// rows top first, row stride 4 x width.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The textured square of a frame as a size x size icon. coverage has the frame's layout and is
// non-zero at every pixel the square covers. The square's bounding box, in the proportions the
// frame is shown in (each pixel 6/5 as tall as wide, 320 x 200 filling 4:3), is centred in the
// icon and fills its longer side; every icon pixel is the area-weighted mean of the frame
// pixels under it, and whatever the square does not cover is transparent. An empty coverage
// gives a fully transparent icon.
RgbaImage iconFromFrame(const BackBuffer& frame, const BackBuffer& coverage, const Palette& palette,
                        int size);

// Writes the picture as an 8-bit RGBA PNG. Returns false, with a reason in error, when the file
// cannot be written; a partly written file is removed.
bool writeRgbaPng(const std::string& path, const RgbaImage& image, std::string& error);
