#pragma once

#include <cstdint>
#include <string>

#include "image/png_writer.h"

// The window's icon: makeSquareIcon of the committed texture at 64 x 64, RGBA, rows top first.
// tools/make_icons writes its definition when the program is built.
inline constexpr int kWindowIconSize = 64;
extern const uint8_t kWindowIconPixels[kWindowIconSize * kWindowIconSize * 4];

// Writes icon's bytes as that definition, a C++ source file. Returns false, with the reason in
// error, when the file cannot be written; a partly written file is removed.
bool writeWindowIconSource(const std::string& path, const RgbaImage& icon, std::string& error);
