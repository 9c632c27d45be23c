#include "platform/terminal/encoder.h"

#include <algorithm>

#include "platform/terminal/cells.h"
#include "platform/terminal/escape_text.h"
#include "platform/terminal/kitty.h"
#include "platform/terminal/sixel.h"

void resetTerminalEncoder(TerminalEncoder& encoder, TerminalMode mode,
                          const TerminalLayout& layout) {
    encoder.mode = mode;
    encoder.layout = layout;
    encoder.repaint = true;
    encoder.lastCells.clear();
}

namespace {

// Far beyond any layout's picture: a layout made by hand with sizes past these gets nothing
// rather than gigabytes.
constexpr int kMaxCells = 4096;
constexpr int kMaxPixels = 4096;

bool drawable(const TerminalEncoder& encoder) {
    const TerminalLayout& l = encoder.layout;
    if (l.tooSmall || l.columns <= 0 || l.rows <= 0 || l.columns > kMaxCells ||
        l.rows > kMaxCells || l.row < 0 || l.column < 0)
        return false;
    if (encoder.mode == TerminalMode::kitty || encoder.mode == TerminalMode::sixel)
        return l.pixelWidth > 0 && l.pixelHeight > 0 && l.pixelWidth <= kMaxPixels &&
               l.pixelHeight <= kMaxPixels;
    return true;
}

// The background colour black in the mode's SGR: what the picture's surround is painted with.
const char* blackBackground(TerminalMode mode) {
    switch (mode) {
    case TerminalMode::kitty:
    case TerminalMode::truecolor:
        return "\x1b[48;2;0;0;0m";
    case TerminalMode::sixel:
    case TerminalMode::color256:
        return "\x1b[48;5;16m";
    default:
        return "\x1b[40m";
    }
}

// Beyond these a screen is taken as this large: the fill stays bounded for a terminal that
// claims to be enormous.
constexpr int kMaxFillColumns = 1280;
constexpr int kMaxFillRows = 480;

} // namespace

void appendBlackScreen(std::string& out, TerminalMode mode, const TerminalGeometry& geometry) {
    const int columns = std::clamp(geometry.columns, 0, kMaxFillColumns);
    const int rows = std::clamp(geometry.rows, 0, kMaxFillRows);
    out += "\x1b[0m\x1b[2J";
    out += blackBackground(mode);
    for (int r = 0; r < rows; ++r) {
        appendCursorTo(out, r, 0);
        out.append(static_cast<std::size_t>(columns), ' ');
    }
    out += "\x1b[0m";
}

void encodeTerminalFrame(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out) {
    if (!drawable(encoder)) return;
    if (encoder.repaint) appendBlackScreen(out, encoder.mode, encoder.layout.geometry);
    switch (encoder.mode) {
    case TerminalMode::kitty:
        encodeTerminalKitty(encoder, frame, palette, out);
        break;
    case TerminalMode::sixel:
        encodeTerminalSixel(encoder.layout, frame, palette, out);
        out += "\x1b[0m";
        break;
    default:
        encodeTerminalCells(encoder, frame, palette, out);
        break;
    }
    encoder.repaint = false;
}
