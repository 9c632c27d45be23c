#pragma once

#include <array>
#include <cstdint>

#include "frame/buffers.h"
#include "image/png_writer.h"

// The textured square of a frame as a size x size icon. coverage has the frame's layout and is
// non-zero at every pixel the square covers. The square's bounding box, in the proportions the
// frame is shown in (each pixel 6/5 as tall as wide, 320 x 200 filling 4:3), is centred in the
// icon and fills its longer side; every icon pixel is the area-weighted mean of the frame
// pixels under it, and whatever the square does not cover is transparent. An empty coverage
// gives a fully transparent icon.
RgbaImage iconFromFrame(const BackBuffer& frame, const BackBuffer& coverage, const Palette& palette,
                        int size);

// The spin angles (x, y, z, whole degrees) at which the icon shows the square: turned a little
// about each axis, so that its perspective shows, the letter still upright.
inline constexpr std::array<int32_t, 3> kIconSpin{340, 30, 350};

// The program's icon: the demo's frame at kIconSpin, drawn by the renderer from texture and
// palette, cut to the square and scaled to size x size, transparent around the square.
RgbaImage makeSquareIcon(const Texture& texture, const Palette& palette, int size);
