#pragma once

#include "platform/terminal/geometry.h"
#include "platform/terminal/mode.h"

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

// What a tooSmall layout shows, centred: the longest of "terminal too small", "too small",
// "small" and "!" that fits in the columns, so that it is never cut mid-word.
const char* terminalTooSmallWords(int columns);

// Character modes: the largest 4:3 picture of whole cells (with unknown cell sizes, cells
// twice as tall as wide), centred. Kitty: the same cells; the image is sent at their size in
// pixels (8 x 16 pixel cells assumed when unknown). Sixel: the picture's height in pixels is a
// multiple of 6 (whole sixel bands) and its width 4:3 of that, rounded; its cells are those it
// covers, and the bottom row is left free, so that the cursor moved below the image never
// scrolls the screen; it is at most 1000 x 750 pixels (xterm refuses images over 1000 x 1000).
TerminalLayout layoutTerminalPicture(TerminalMode mode, const TerminalGeometry& geometry);
