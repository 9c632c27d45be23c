#include "platform/terminal/encoder.h"

#include "platform/terminal/cells.h"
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

} // namespace

void encodeTerminalFrame(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out) {
    if (!drawable(encoder)) return;
    switch (encoder.mode) {
    case TerminalMode::kitty:
        encodeTerminalKitty(encoder, frame, palette, out);
        break;
    case TerminalMode::sixel:
        if (encoder.repaint) out += "\x1b[0m\x1b[2J";
        encodeTerminalSixel(encoder.layout, frame, palette, out);
        out += "\x1b[0m";
        break;
    default:
        encodeTerminalCells(encoder, frame, palette, out);
        break;
    }
    encoder.repaint = false;
}
