#pragma once

#include <array>
#include <cstdint>

#include "frame/buffers.h"
#include "image/icon.h"

// The spin angles (x, y, z, whole degrees) at which the icon shows the square: turned a little
// about each axis, so that its perspective shows, the letter still upright.
inline constexpr std::array<int32_t, 3> kIconSpin{340, 30, 350};

// The program's icon: the demo's frame at kIconSpin, drawn by the renderer from texture and
// palette, cut to the square and scaled to size x size, transparent around the square.
RgbaImage makeSquareIcon(const Texture& texture, const Palette& palette, int size);
