#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/buffers.h"

// How the frame is drawn in a terminal: as an image (the kitty graphics protocol, sixel), or as
// character cells with the upper-half block, two picture rows per cell, in 24-bit, 256 or 16
// colours.
enum class TerminalMode { kitty, sixel, truecolor, color256, color16 };

// The names of the modes, as --terminal=MODE spells them.
inline constexpr std::array<std::pair<std::string_view, TerminalMode>, 5> kTerminalModeNames = {{
    {"kitty", TerminalMode::kitty},
    {"sixel", TerminalMode::sixel},
    {"truecolor", TerminalMode::truecolor},
    {"256", TerminalMode::color256},
    {"16", TerminalMode::color16},
}};

// What is known of the terminal's screen: its size in cells and, where the terminal tells, the
// size of one cell in pixels (0 when unknown: cells are then taken as twice as tall as wide).
struct TerminalGeometry {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;  // pixels
    int cellHeight = 0; // pixels
};

// Where the picture goes: the 4:3 shape of the VGA monitor, letterboxed in the terminal.
// Cells are 0-based, the top left one (0, 0). Image modes also get the picture's size in
// pixels. A terminal too small for a picture shows one centred line instead (tooSmall).
struct TerminalLayout {
    int column = 0;     // first cell column of the picture
    int row = 0;        // first cell row
    int columns = 0;    // cells across
    int rows = 0;       // cells down
    int pixelWidth = 0; // image modes: the picture's size in pixels
    int pixelHeight = 0;
    bool tooSmall = false;
    TerminalGeometry geometry; // the screen it was laid out for
};

// The smallest terminal that gets a picture; below it the layout is tooSmall.
inline constexpr int kMinTerminalColumns = 20;
inline constexpr int kMinTerminalRows = 8;

// Character modes: the largest 4:3 picture of whole cells (with unknown cell sizes, cells
// twice as tall as wide), centred. Kitty: the same cells; the image is sent at their size in
// pixels (8 x 16 pixel cells assumed when unknown). Sixel: the picture's height in pixels is a
// multiple of 6 (whole sixel bands) and its width 4:3 of that, rounded; its cells are those it
// covers, and the bottom row is left free, so that the cursor moved below the image never
// scrolls the screen; it is at most 1000 x 750 pixels (xterm refuses images over 1000 x 1000).
TerminalLayout layoutTerminalPicture(TerminalMode mode, const TerminalGeometry& geometry);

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

// Starts over for a mode and layout: the next frame repaints everything.
void resetTerminalEncoder(TerminalEncoder& encoder, TerminalMode mode,
                          const TerminalLayout& layout);

// Appends to out the bytes that bring the screen from what it shows to this frame (with the
// palette's colours), and remembers what it then shows. Cursor moves are absolute; nothing
// else of the terminal's state (modes, cursor visibility) is changed.
// A repaint first resets the attributes and erases the screen (the letterbox bars get the
// terminal's own background); every frame that sends anything ends with the attributes reset
// (SGR 0). A tooSmall layout gets nothing.
void encodeTerminalFrame(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out);

// The bytes that delete every image the kitty mode may have put on the screen (for the
// cleanup; a constant string, so it may be written from a signal handler).
const char* kittyDeleteSequence();
