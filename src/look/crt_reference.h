#pragma once

#include <cstdint>

// The CRT look evaluated pixel by pixel in double precision, straight from crt_model.h as the
// fragment shader does in float: the yardstick the processor's fast picture and the graphics
// processor's are held to.

namespace crt {

// A rectangle of the output, in device pixels.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The frame's colours: kSourceWidth x kSourceHeight pixels of red, green and blue bytes.
using SourceRgb = const uint8_t*;

// Output pixel (x, y) of the picture (from the rectangle's top-left corner) of a picture
// width x height: its red, green and blue into out.
void referencePixel(SourceRgb source, int x, int y, int width, int height, uint8_t out[3]);

// The whole output, outputWidth x outputHeight pixels of red, green and blue bytes: the
// picture in picture, black around it.
void drawReference(SourceRgb source, int outputWidth, int outputHeight, Rect picture,
                   uint8_t* out);

} // namespace crt
