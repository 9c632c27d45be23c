// The character modes read back by libvterm, an in-process terminal: the screen after the
// change-only frames holds exactly the colours of each frame.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/colours.h"
#include "platform/terminal/encoder.h"
#include "terminal_frames.h"

namespace {

// Owns one libvterm terminal. The screen handle belongs to vt and goes with it in vterm_free, so
// only vt is freed; copying is deleted because two owners would free it twice.
struct Screen {
    VTerm* vt;
    VTermScreen* screen;
    Screen(int rows, int columns) : vt(vterm_new(rows, columns)) {
        // Without UTF-8 the three bytes of a half block would not be read as the one character
        // U+2580.
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        // A terminal with a white background, as xterm's and mlterm's are by default.
        VTermColor black, white;
        vterm_color_rgb(&black, 0, 0, 0);
        vterm_color_rgb(&white, 255, 255, 255);
        // White as the default makes a bar cell that merely keeps the default background fail the
        // check for black.
        vterm_state_set_default_colors(vterm_obtain_state(vt), &black, &white);
        vterm_screen_reset(screen, 1);
    }
    ~Screen() { vterm_free(vt); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The terminal keeps its state between calls, so each frame's bytes land on the screen the
    // earlier ones left.
    void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen, VTermPos{row, column}, &c);
        return c;
    }
};

// The colour comes by value because the conversion rewrites it in place, turning indexed and
// default colours into RGB. The result is 0xRRGGBB: 205, 0, 0 gives 0xcd0000.
uint32_t rgbOf(VTermScreen* screen, VTermColor colour) {
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return uint32_t{colour.rgb.red} << 16 | uint32_t{colour.rgb.green} << 8 | colour.rgb.blue;
}

// What a cell must show: the upper half block, its foreground the upper picture row's colour,
// its background the lower one's: 24-bit colours compared as such, the others as indices.
void expectCellsShow(const Screen& s, TerminalMode mode, const TerminalLayout& layout,
                     const std::vector<uint32_t>& colours, const std::string& what) {
    // Five wrong cells end the comparison, so a broken frame does not flood the log.
    int wrong = 0;
    for (int r = 0; r < layout.rows && wrong < 5; ++r)
        for (int c = 0; c < layout.columns && wrong < 5; ++c) {
            const VTermScreenCell cell = s.cell(layout.row + r, layout.column + c);
            // Two picture rows make one cell row: with 80 columns, cell 3,5 takes its upper colour
            // from 2 * 3 * 80 + 5 = 485 and its lower one from 565.
            const uint32_t up = colours[std::size_t{2} * r * layout.columns + c];
            const uint32_t down = colours[(std::size_t{2} * r + 1) * layout.columns + c];
            uint32_t fg = 0, bg = 0, wantFg = up, wantBg = down;
            if (mode == TerminalMode::truecolor) {
                fg = rgbOf(s.screen, cell.fg);
                bg = rgbOf(s.screen, cell.bg);
            } else {
                // 999 is no palette index, so a default or 24-bit colour in an indexed mode counts
                // as wrong.
                fg = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : 999;
                bg = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : 999;
                // The nearest-colour functions are taken as given here; terminal_colours_test.cpp
                // tests their choices.
                wantFg = mode == TerminalMode::color256 ? nearestXterm256(up) : nearestAnsi16(up);
                wantBg =
                    mode == TerminalMode::color256 ? nearestXterm256(down) : nearestAnsi16(down);
            }
            if (cell.chars[0] != 0x2580 || fg != wantFg || bg != wantBg) {
                ADD_FAILURE() << what << ": cell " << r << "," << c << " shows U+" << std::hex
                              << cell.chars[0] << " " << fg << "/" << bg << ", not " << wantFg
                              << "/" << wantBg;
                ++wrong;
            }
        }
}

TEST(TerminalCells, ChangeOnlyFramesLeaveTheScreenOfEachFrame) {
    const SeedFrames seed = seedFrames(7, 40);
    struct Case {
        TerminalMode mode;
        TerminalGeometry geometry;
    };
    for (const Case& k : {Case{TerminalMode::truecolor, {80, 24, 0, 0}},
                          Case{TerminalMode::truecolor, {57, 31, 9, 19}},
                          Case{TerminalMode::color256, {100, 30, 0, 0}},
                          Case{TerminalMode::color16, {80, 24, 0, 0}}}) {
        const TerminalLayout layout = layoutTerminalPicture(k.mode, k.geometry);
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(k.mode) << ", "
                                        << k.geometry.columns << " x " << k.geometry.rows);
        Screen screen(k.geometry.rows, k.geometry.columns);
        // Something on the screen before, which the first frame must not leave in the bars.
        screen.feed("\x1b[41mleft over\x1b[24;1Hmore");
        TerminalEncoder encoder;
        // Reset once per case, not per frame: the later frames must be encoded as changes against
        // the earlier ones.
        resetTerminalEncoder(encoder, k.mode, layout);
        std::vector<uint32_t> colours;
        // Frames 0 to 4 are taken one by one, then 13, 22 and 31, so the encoder meets
        // neighbouring passes as well as longer jumps.
        for (std::size_t f = 0; f < seed.frames.size(); f += f < 4 ? 1 : 9) {
            std::string out;
            encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
            screen.feed(out);
            averageCellColours(seed.frames[f], seed.palette, layout.columns, 2 * layout.rows,
                               colours);
            expectCellsShow(screen, k.mode, layout, colours, "frame " + std::to_string(f));
            // Each frame must end by resetting the attributes, so that its last colours do not
            // carry over to whatever is written next.
            EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
        }
        // The bars are blank and black, as in the window, whatever the terminal's background.
        int bars = 0;
        for (int r = 0; r < k.geometry.rows; ++r)
            for (int c = 0; c < k.geometry.columns; ++c) {
                if (r >= layout.row && r < layout.row + layout.rows && c >= layout.column &&
                    c < layout.column + layout.columns)
                    continue;
                const VTermScreenCell cell = screen.cell(r, c);
                ++bars;
                // libvterm reports 0 for an erased cell and a space for one written as a space;
                // either is blank.
                ASSERT_TRUE(cell.chars[0] == 0u || cell.chars[0] == ' ') << r << ", " << c;
                ASSERT_EQ(rgbOf(screen.screen, cell.bg), 0u) << r << ", " << c;
            }
        // Without this a layout that filled the screen would pass with no bar checked.
        EXPECT_GT(bars, 0);
    }
}

} // namespace

namespace {

TEST(TerminalCells, LayoutsWithoutAPictureGetNothing) {
    const BackBuffer frame{};
    const Palette palette{};
    TerminalLayout huge = layoutTerminalPicture(TerminalMode::truecolor, {80, 24, 0, 0});
    // 2^30 each way is 2^60 cells, and twice the rows already overflows an int, so such a layout
    // has to be turned down before anything is sized by it.
    huge.columns = huge.rows = 1 << 30;
    TerminalLayout noPixels = layoutTerminalPicture(TerminalMode::sixel, {80, 24, 0, 0});
    noPixels.pixelWidth = 0;
    TerminalLayout hugePixels = layoutTerminalPicture(TerminalMode::kitty, {80, 24, 0, 0});
    hugePixels.pixelWidth = hugePixels.pixelHeight = 1 << 30;
    const struct {
        TerminalMode mode;
        TerminalLayout layout;
    } cases[] = {
        {TerminalMode::truecolor, layoutTerminalPicture(TerminalMode::truecolor, {1, 1, 0, 0})},
        {TerminalMode::kitty, layoutTerminalPicture(TerminalMode::kitty, {19, 50, 0, 0})},
        {TerminalMode::color16, huge},
        {TerminalMode::sixel, noPixels},
        {TerminalMode::kitty, hugePixels},
    };
    for (const auto& c : cases) {
        TerminalEncoder encoder;
        resetTerminalEncoder(encoder, c.mode, c.layout);
        std::string out;
        encodeTerminalFrame(encoder, frame, palette, out);
        // Even a first frame, with nothing drawn before it, must give no bytes at all, not so much
        // as the closing attribute reset.
        EXPECT_EQ(out, "") << static_cast<int>(c.mode);
    }
}

} // namespace
