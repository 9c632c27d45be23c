#pragma once

// How the frame is drawn in a terminal: as an image (the kitty graphics protocol, sixel), or as
// character cells with the upper-half block, two picture rows per cell, in 24-bit, 256 or 16
// colours.
enum class TerminalMode { kitty, sixel, truecolor, color256, color16 };

inline bool isImageMode(TerminalMode mode) {
    return mode == TerminalMode::kitty || mode == TerminalMode::sixel;
}
