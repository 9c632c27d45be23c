#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frame/buffers.h"

// Colours as 0x00RRGGBB, 8 bits a component.

// The colour of each cell of a grid of columns x rows laid over the whole frame: the area
// average of the frame pixels it covers, each pixel weighted by the part of it inside the cell
// (so a one-pixel line still tints every cell it crosses). The average is taken of the
// palette's colours expanded to 8 bits (expand6To8), plainly in sRGB, rounded to nearest.
// out gets columns * rows colours, row by row.
void averageCellColours(const BackBuffer& frame, const Palette& palette, int columns, int rows,
                        std::vector<uint32_t>& out);

// The xterm 256-colour palette: 0..15 the system colours (xterm's defaults), 16..231 the
// 6 x 6 x 6 cube (levels 0, 95, 135, 175, 215, 255), 232..255 the greys 8, 18, ..., 238.
uint32_t xterm256Colour(int index);

// The nearest colour (squared distance in sRGB) of the cube and the grey ramp, 16..255. The
// system colours 0..15 are left out on purpose: they are the ones that colour themes change,
// while the cube and the ramp show the same colours in every terminal.
uint8_t nearestXterm256(uint32_t rgb);

// The nearest of the 16 standard colours of SGR 30-37 and 90-97 (xterm's defaults, squared
// distance in sRGB); 0..7 are the normal, 8..15 the bright ones.
uint8_t nearestAnsi16(uint32_t rgb);
