#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/buffers.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/mode.h"

// What the encoder keeps from one frame to the next: the cells last sent (character modes
// send only the cells that changed) and the image id in use (kitty).
struct TerminalEncoder {
    TerminalMode mode = TerminalMode::truecolor;
    TerminalLayout layout;
    bool repaint = true; // the next frame is sent whole (start, resize, resume)
    // Character modes: per cell, what it shows now, as two entries: the upper colour
    // (foreground), then the lower one (background); 0x00RRGGBB in 24-bit colour, else the
    // colour's index.
    std::vector<uint32_t> lastCells;
    uint32_t kittyImage = 0; // kitty: the id of the image on screen (0: none)
};

// Resets the attributes, erases the screen and fills every cell with a space on black (in
// the mode's colours: terminals without background colour erase, GNU screen by default, keep
// their own background on an erase), then resets the attributes again.
void appendBlackScreen(std::string& out, TerminalMode mode, const TerminalGeometry& geometry);

// Starts over for a mode and layout: the next frame repaints everything.
void resetTerminalEncoder(TerminalEncoder& encoder, TerminalMode mode,
                          const TerminalLayout& layout);

// Appends to out the bytes that bring the screen from what it shows to this frame (with the
// palette's colours), and remembers what it then shows. Cursor moves are absolute; nothing
// else of the terminal's state (modes, cursor visibility) is changed.
// A repaint first makes the whole screen black (appendBlackScreen), so the letterbox bars are
// black whatever the terminal's own background; every frame that sends anything ends with the
// attributes reset (SGR 0). A tooSmall layout gets nothing.
void encodeTerminalFrame(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out);
