#pragma once

#include <cstdint>

// The window's icon: makeSquareIcon of the committed texture at 64 x 64, RGBA, rows top first.
// tools/make_icons writes its definition when the program is built.
inline constexpr int kWindowIconSize = 64;
extern const uint8_t kWindowIconPixels[kWindowIconSize * kWindowIconSize * 4];
