#pragma once

#include <array>
#include <string_view>
#include <utility>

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

inline bool isImageMode(TerminalMode mode) {
    return mode == TerminalMode::kitty || mode == TerminalMode::sixel;
}
