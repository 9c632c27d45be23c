#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "look/crt_reference.h"

// The CRT look made on the processor, fast: everything that depends only on the output's
// size is worked out once into tables (each output column's source columns and blend, each
// output row's source row and place in its band, the beam's light for every channel value
// in every kind of band row), everything that depends on the colours once per colour table
// (each palette entry's pixel in every kind of band row and mask stripe). A frame then costs
// per output row one look-up per source pixel and one per output pixel, plus the blend of the
// few columns between two source columns of different colours.

// Where the channels go in a 32-bit output pixel (shifts of 0, 8, 16 or 24), and the bits
// every pixel has set (alpha).
struct CrtPixelFormat {
    int redShift = 16, greenShift = 8, blueShift = 0;
    uint32_t opaque = 0xFF000000u;
};

struct CrtPicture {
    int width = 0, height = 0; // the output's
    crt::Rect picture;
    CrtPixelFormat format;
    int stripes = 1; // 3 with the mask
    // The picture's columns: the index into a row's pixels (stripe x (kSourceWidth + 2) + the
    // source column + 1) of each column showing one source column alone, and the columns that
    // blend two with their weights.
    std::vector<uint32_t> columnPixel;
    // Each lane of keep and take is the share of first and first + 1 ((256 - weight) / 256,
    // weight / 256) times the mask's factor of that byte's channel over the full light, times
    // 255^2: the blend's light is then the square of the byte's value.
    struct Blend {
        int32_t column; // of the picture
        int32_t first;  // source column + 1 (0: black before the frame)
        alignas(16) float keep[4];
        alignas(16) float take[4];
    };
    std::vector<Blend> blends;
    // The picture's columns that read source column q (from the first to the last), for
    // drawing the columns of changed source pixels alone.
    std::vector<int32_t> readerFirst, readerLast;
    // The picture's rows: the source row and the kind of band row (an index into profiles).
    std::vector<uint16_t> rowSource, rowProfile;
    int profiles = 0;
    std::vector<uint32_t> light;  // profiles x 256 channel values: the beam's light, 65536 full
    std::array<uint8_t, 65537> encode{}; // light (65536 full) to its 8-bit value
    // Made from the colours: profiles x 257 entries (the palette's, then black) of each
    // entry's light per channel, and profiles x stripes x 257 of its pixel.
    std::array<uint8_t, 768> rgb{};
    bool coloursMade = false;
    // An entry's light is kept in the order of the pixel's bytes (lowest first; a byte no
    // channel goes to has none).
    std::vector<float> entryLight;
    std::vector<uint32_t> entryPixel;
    int channelOfByte[4] = {-1, -1, -1, -1};
    std::vector<uint32_t> rowPixels; // stripes x (kSourceWidth + 2): one row's
    std::vector<uint32_t> line;      // one output row
    // What the output was last drawn from, and where.
    bool drawn = false;
    const uint8_t* drawnPixels = nullptr;
    std::ptrdiff_t drawnPitch = 0;
    std::array<uint8_t, 768> drawnRgb{};
    std::vector<uint8_t> drawnFrame;
};

// Makes the tables for an output of width x height pixels with the picture in picture (any
// size 0: nothing to draw). Sides up to crt::kMaxPictureSide.
void prepareCrtPicture(CrtPicture& crt, int width, int height, crt::Rect picture,
                       CrtPixelFormat format);

// The colour table's 6-bit components as the 8-bit values the look is drawn from.
std::array<uint8_t, 768> lookColours(const std::array<uint8_t, 768>& palette);

// The frame (palette indices) in palette's colours (6-bit components) filling a picture of
// width x height pixels, into rgba: 4 bytes a pixel, red, green, blue and alpha (255), rows
// one after the other. crt holds the tables, kept for the next frame of the same size.
void drawCrtRgba(CrtPicture& crt, const uint8_t* frame, const std::array<uint8_t, 768>& palette,
                 int width, int height, std::vector<uint8_t>& rgba);

// Draws frame (320 x 200 palette indices) in the colours rgb (256 entries of red, green and
// blue bytes) into the output, 4 bytes a pixel, rows pitch bytes apart: the picture where it
// goes, black around it.
void drawCrtPicture(CrtPicture& crt, const uint8_t* frame, const uint8_t* rgb, uint8_t* pixels,
                    std::ptrdiff_t pitch);

// The same picture as drawCrtPicture, for an output that still holds, untouched, what the last
// drawing with these tables wrote into it: only the rows showing source rows that changed
// since are written again. Everything is where the pixels, the pitch or the colours are not
// those of the last drawing. Gives the rectangle written (none: nothing changed).
crt::Rect drawCrtPictureChanges(CrtPicture& crt, const uint8_t* frame, const uint8_t* rgb,
                                uint8_t* pixels, std::ptrdiff_t pitch);
