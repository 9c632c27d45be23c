#pragma once

#include <string>

#include "frame/buffers.h"
#include "platform/terminal/layout.h"

// The sixel frame: the picture scaled to the layout's pixels (nearest neighbour), one colour
// register for each palette colour used, the cursor first put at the picture's top left cell.
// Where the cell height is known the image goes on to the end of its last cell row, in the
// palette's darkest colour below the picture.
void encodeTerminalSixel(const TerminalLayout& layout, const BackBuffer& frame,
                         const Palette& palette, std::string& out);
