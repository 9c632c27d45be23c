/*
 * Hands each frame to the encoder for the current mode and tracks whether the next one must be
 * whole. Bytes are only appended to out. A new encoder's layout has no cells, so frames produce
 * nothing until resetTerminalEncoder supplies a usable one.
 */
#include <array>

#include "platform/terminal/terminal_internal.h"
#include "platform/terminal/terminal_picture.h"

void resetTerminalEncoder(TerminalEncoder& encoder, TerminalMode mode,
                          const TerminalLayout& layout) {
    encoder.mode = mode;
    encoder.layout = layout;
    // The kitty image id is left alone, since that image may still be on screen.
    encoder.repaint = true;
    encoder.lastCells.clear();
}

namespace {

// Far beyond any layout's picture: a layout made by hand with sizes past these gets nothing
// rather than gigabytes.
constexpr int kMaxCells = 4096;
// At this limit a 24-bit image takes 4096 x 4096 x 3 bytes, 48 MiB.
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
    // Leaving here keeps repaint set, so the first drawable frame is still sent whole.
    if (!drawable(encoder)) return;
    switch (encoder.mode) {
    case TerminalMode::kitty:
        encodeTerminalKitty(encoder, frame, palette, out);
        break;
    case TerminalMode::sixel:
        // The sixel encoder gets only the layout and cannot see repaint, so the erase is done
        // here. Later frames draw straight over the old image.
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

void appendDecimal(std::string& out, uint32_t v) {
    // Ten digits hold the largest value, 4294967295. They are stored lowest first and read
    // backwards: 307 is kept as 7, 0, 3.
    std::array<char, 10> digits{};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) out += digits[--n];
}

void appendCursorTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendDecimal(out, static_cast<uint32_t>(row + 1));
    out += ';';
    appendDecimal(out, static_cast<uint32_t>(column + 1));
    out += 'H';
}
