#pragma once

#include <string>

#include "frame/buffers.h"
#include "platform/terminal/encoder.h"

// The kitty graphics frame: the picture scaled to the layout's pixels, zlib-compressed RGB sent
// in chunks, placed over the old image before that one is deleted.
void encodeTerminalKitty(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out);

// The bytes that end an upload cut off and delete every image the kitty mode may have put on
// the screen (for the cleanup; a constant string, so it may be written from a signal handler).
const char* kittyDeleteSequence();
