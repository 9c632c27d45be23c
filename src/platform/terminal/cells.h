#pragma once

#include <string>

#include "frame/buffers.h"
#include "platform/terminal/encoder.h"

// The character modes' frame: the cells whose colours changed since the last one (all of them
// on a repaint), each an upper-half block with the upper colour as foreground and the lower as
// background.
void encodeTerminalCells(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out);
