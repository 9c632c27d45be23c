#pragma once

#include <array>
#include <cstdint>

#include "frame/buffers.h"
#include "look/look.h"

// The page's view made by the processor, for browsers without WebGL2: the window's own
// processor pictures (the processor's scaler for sharp, the CRT look's tables), so that the
// page shows the same bytes as the native window there too.
//
// Draws frame (palette indices) in colours (256 entries, the bytes red, green, blue, alpha in
// memory) into a picture of width x height pixels of the same kind, the 4:3 picture
// letterboxed in black, and gives its pixels (rows from the top); null for an empty size.
const uint32_t* drawViewPicture(const BackBuffer& frame, const std::array<uint32_t, 256>& colours,
                                int width, int height, Look look);
