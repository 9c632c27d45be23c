/*
 * Turns a frame into escape sequences for a grid of half-block cells, two colours to a cell. The
 * frame is averaged to one colour per half cell, reduced to the mode's palette, and compared with
 * what encoder.lastCells says was sent before. Cursor moves and colour changes are written only
 * where the terminal's state, tracked along the way, differs from what the next cell needs.
 */
#include "platform/terminal/cells.h"

#include <cstddef>
#include <vector>

#include "platform/terminal/colours.h"
#include "platform/terminal/escape_text.h"

namespace {

constexpr uint32_t kUnknown = 0xFFFFFFFFu;    // an SGR colour that no cell has
constexpr char kUpperHalf[] = "\xe2\x96\x80"; // U+2580

// Appends the SGR parameters that select colour value as foreground (base 38) or
// background (base 48) in the mode.
void appendColour(std::string& out, TerminalMode mode, bool background, uint32_t value) {
    // Truecolor values are 0xRRGGBB, so 0xFF8000 as foreground gives 38;2;255;128;0; in the other
    // modes the value is a palette index.
    switch (mode) {
    case TerminalMode::truecolor:
        out += background ? "48;2;" : "38;2;";
        appendDecimal(out, value >> 16 & 255);
        out += ';';
        appendDecimal(out, value >> 8 & 255);
        out += ';';
        appendDecimal(out, value & 255);
        break;
    case TerminalMode::color256:
        out += background ? "48;5;" : "38;5;";
        appendDecimal(out, value);
        break;
    default: // 16 colours: 30-37, 90-97 and 40-47, 100-107
        // Index 9 gives 90 + 9 - 8 = 91 as foreground and 101 as background.
        appendDecimal(out, (value < 8 ? 30 + value : 90 + value - 8) + (background ? 10 : 0));
        break;
    }
}

} // namespace

void encodeTerminalCells(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out) {
    const TerminalLayout& layout = encoder.layout;
    const TerminalMode mode = encoder.mode;
    const int columns = layout.columns;
    const int rows = layout.rows;
    const std::size_t cells = std::size_t{static_cast<std::size_t>(columns)} * rows;

    static thread_local std::vector<uint32_t> colours;
    averageCellColours(frame, palette, columns, 2 * rows, colours);
    if (mode != TerminalMode::truecolor)
        for (uint32_t& c : colours)
            c = mode == TerminalMode::color256 ? nearestXterm256(c) : nearestAnsi16(c);

    // The screen was made black by the repaint; every cell is sent.
    bool repaint = encoder.repaint;
    // A new grid size makes the old cells meaningless, so all of them are sent.
    if (encoder.lastCells.size() != 2 * cells) {
        encoder.lastCells.assign(2 * cells, kUnknown);
        repaint = true;
    }

    uint32_t fg = kUnknown;
    uint32_t bg = kUnknown;
    int cursorRow = -1; // where the cursor is (-1: not known)
    int cursorColumn = -1;
    bool sent = false;
    for (int r = 0; r < rows; ++r) {
        const uint32_t* upper = colours.data() + std::size_t{2} * r * columns;
        const uint32_t* lower = upper + columns;
        // Colours holds a row of upper halves, then one of lower halves, while lastCells
        // interleaves the two; either way a cell row takes 2 * columns entries, so the offset is
        // the same.
        uint32_t* last = encoder.lastCells.data() + std::size_t{2} * r * columns;
        for (int c = 0; c < columns; ++c) {
            const uint32_t up = upper[c];
            const uint32_t down = lower[c];
            // The comparison is between reduced colours: a change that maps to the same palette
            // entry sends nothing.
            if (!repaint && last[2 * c] == up && last[2 * c + 1] == down) continue;
            last[2 * c] = up;
            last[2 * c + 1] = down;
            const int screenRow = layout.row + r;
            const int screenColumn = layout.column + c;
            if (cursorRow != screenRow || cursorColumn > screenColumn || cursorColumn < 0) {
                appendCursorTo(out, screenRow, screenColumn);
            } else if (cursorColumn < screenColumn) {
                const int skip = screenColumn - cursorColumn;
                out += "\x1b[";
                // From column 10 to 14 this sends 4; a skip of one needs no number, as the
                // terminal's default is 1.
                if (skip > 1) appendDecimal(out, static_cast<uint32_t>(skip));
                out += 'C';
            }
            if (up != fg || down != bg) {
                out += "\x1b[";
                if (up != fg) appendColour(out, mode, false, up);
                if (up != fg && down != bg) out += ';';
                if (down != bg) appendColour(out, mode, true, down);
                out += 'm';
                fg = up;
                bg = down;
            }
            out += kUpperHalf;
            cursorRow = screenRow;
            cursorColumn = screenColumn + 1;
            sent = true;
        }
    }
    // Leaves default attributes behind, which is why fg and bg start as unknown on each call.
    if (sent || repaint) out += "\x1b[0m";
}
