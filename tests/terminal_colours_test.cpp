/*
 * Checks the colour arithmetic behind the terminal's character modes and the size of what the
 * encoder sends. Cell averages are held against a slow sum in doubles and against lines worked out
 * by hand, the nearest-colour choices against a table and a full search. The last test runs the
 * demo's frames through one encoder and compares its bytes with two ways of repainting the whole
 * picture. Random inputs use fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/colours.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/encoder.h"
#include "terminal_frames.h"

namespace {

// Entry k is the grey k & 63 in 6-bit levels; with the three channels equal, a test need read only
// one.
Palette greyPalette() {
    Palette p{};
    for (int k = 0; k < 256; ++k)
        p[3 * k] = p[3 * k + 1] = p[3 * k + 2] = static_cast<uint8_t>(k & 63);
    p[3 * 255] = p[3 * 255 + 1] = p[3 * 255 + 2] = 63; // 255 is white
    return p;
}

// The area average by brute force, in doubles: every frame pixel's part inside the cell.
double exactAverage(const BackBuffer& frame, const std::array<uint32_t, 256>& argb, int columns,
                    int rows, int column, int row, int shift) {
    // The cell's edges in frame pixels: at 64 columns, column 31 runs from 155 to 160; at 48 rows,
    // row 24 runs from 100 to 104 1/6.
    const double x0 = column * double{kScreenWidth} / columns;
    const double x1 = (column + 1) * double{kScreenWidth} / columns;
    const double y0 = row * double{kScreenHeight} / rows;
    const double y1 = (row + 1) * double{kScreenHeight} / rows;
    double sum = 0;
    for (int y = static_cast<int>(y0); y < kScreenHeight && y < y1; ++y)
        for (int x = static_cast<int>(x0); x < kScreenWidth && x < x1; ++x) {
            // Width times height of the overlap. At 640 columns, cell 1 spans x from 0.5 to 1, so
            // pixel 0 counts with half its width.
            const double w = (std::min(x1, x + 1.0) - std::max(x0, double(x))) *
                             (std::min(y1, y + 1.0) - std::max(y0, double(y)));
            // The shift binds before the mask: 16 picks red, 8 green, 0 blue.
            sum += w * (argb[frame[y * kScreenWidth + x]] >> shift & 255);
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST(TerminalColours, CellsAreTheAreaAverageOfTheirPixels) {
    std::mt19937 random(16);
    const Palette palette = [&] {
        Palette p{};
        for (uint8_t& v : p) v = static_cast<uint8_t>(random() % 64);
        return p;
    }();
    const std::array<uint32_t, 256> argb = argbColours(palette);
    BackBuffer frame{};
    for (uint8_t& v : frame) v = static_cast<uint8_t>(random());
    std::vector<uint32_t> cells;
    // The grids range from one cell for the whole frame to 640 x 400, where four cells share a
    // pixel; 133, 7 and 321 columns put cell edges inside pixels.
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{
             {64, 48}, {133, 100}, {7, 3}, {1, 1}, {321, 201}, {640, 400}}) {
        averageCellColours(frame, palette, columns, rows, cells);
        ASSERT_EQ(cells.size(), std::size_t(columns) * rows);
        // The brute force is slow, so big grids are sampled: 48 rows are taken in steps of 6,
        // while 3 rows are all visited.
        for (int r = 0; r < rows; r += 1 + rows / 9)
            for (int c = 0; c < columns; c += 1 + columns / 13)
                for (int shift : {0, 8, 16}) {
                    const double want = exactAverage(frame, argb, columns, rows, c, r, shift);
                    const int got =
                        static_cast<int>(cells[std::size_t(r) * columns + c] >> shift & 255);
                    // Rounding to the nearest integer may be off by 0.5; the 1e-9 allows for error
                    // in the doubles.
                    ASSERT_LE(std::abs(got - want), 0.5 + 1e-9)
                        << columns << " x " << rows << ", cell " << c << "," << r;
                }
    }
}

TEST(TerminalColours, ThinLinesTintTheirCellsAndFlatFramesStayExact) {
    const Palette palette = greyPalette();
    std::vector<uint32_t> cells;
    // A flat frame gives its colour exactly, at any grid.
    BackBuffer flat{};
    flat.fill(37);
    const uint32_t v37 = expand6To8(37);
    for (const auto& [columns, rows] :
         std::vector<std::pair<int, int>>{{64, 48}, {133, 100}, {3, 7}, {1280, 960}}) {
        averageCellColours(flat, palette, columns, rows, cells);
        for (uint32_t c : cells) ASSERT_EQ(c, v37 << 16 | v37 << 8 | v37);
    }
    // One white column (x = 157) and one white row (y = 101) on black, at 64 x 48: a cell
    // is 5 pixels wide and 4 1/6 tall, so the line gives 255 / 5 and 255 / (25 / 6).
    BackBuffer lines{};
    for (int y = 0; y < kScreenHeight; ++y) lines[y * kScreenWidth + 157] = 255;
    for (int x = 0; x < kScreenWidth; ++x) lines[101 * kScreenWidth + x] = 255;
    averageCellColours(lines, palette, 64, 48, cells);
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) {
            // Each line lies wholly inside one column or row of cells: x = 157 in 155 to 160, y =
            // 101 in 100 to 104 1/6. The row alone gives 255 * 6 / 25 = 61.2.
            const uint32_t got = cells[r * 64 + c] & 255;
            if (r == 24 && c == 31)
                EXPECT_EQ(got, 100u); // (25/6 + 5 - 1) * 255 / (5 * 25/6) = 99.96
            else if (r == 24)
                EXPECT_EQ(got, 61u) << c;
            else if (c == 31)
                EXPECT_EQ(got, 51u) << r;
            else
                EXPECT_EQ(got, 0u) << c << "," << r;
        }
}

TEST(TerminalColours, NearestOfTheStandardPalettes) {
    struct Case {
        uint32_t rgb;
        int xterm256;
        int ansi16;
    };
    // The 256-colour answers stay within 16 to 255, so black is 16 and not 0. 0x2f0000 shows a
    // grey winning over the cube: 233 (18, 18, 18) is 1489 away in squared distance, black 2209
    // and (95, 0, 0) 2304.
    const Case cases[] = {
        {0x000000, 16, 0},  {0xffffff, 231, 15}, {0xff0000, 196, 9}, {0xcd0000, 160, 1},
        {0x808080, 244, 8}, {0x767676, 243, 8},  {0x0a0a0a, 232, 0}, {0xeeeeee, 255, 7},
        {0x5f87af, 67, 8},  {0x0000ff, 21, 4},   {0x30302f, 236, 0}, {0x2f0000, 233, 0},
        {0xe5e5e5, 254, 7}, {0x00cdcd, 44, 6},   {0x7f7f7f, 244, 8}, {0x5c5cff, 63, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestXterm256(c.rgb), c.xterm256) << std::hex << c.rgb;
        EXPECT_EQ(nearestAnsi16(c.rgb), c.ansi16) << std::hex << c.rgb;
    }
    // The quick choice among the cube and the ramp is as near as a search of all 240.
    std::mt19937 random(256);
    auto d2 = [](uint32_t a, uint32_t b) {
        int s = 0;
        for (int shift : {0, 8, 16}) {
            const int d = int(a >> shift & 255) - int(b >> shift & 255);
            s += d * d;
        }
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const uint32_t rgb = random() & 0xFFFFFF;
        int best = 1 << 30;
        for (int k = 16; k < 256; ++k) best = std::min(best, d2(rgb, xterm256Colour(k)));
        // Distances are compared, not indices, because of ties: grey 13 is equally far from 232
        // (level 8) and 233 (level 18).
        ASSERT_EQ(d2(rgb, xterm256Colour(nearestXterm256(rgb))), best) << std::hex << rgb;
    }
}

std::size_t digits(uint32_t v) {
    return v >= 100 ? 3 : v >= 10 ? 2 : 1;
}

// The bytes of a naive repaint: every cell with both its colours ("ESC [ 38;2;R;G;B;48;2;R;G;B m"
// and the block), a cursor move ("ESC [ row ; column H") per row.
std::size_t everyCellBytes(const std::vector<uint32_t>& colours, const TerminalLayout& layout) {
    std::size_t bytes = 0;
    for (int r = 0; r < layout.rows; ++r) {
        // ESC, [, ; and H are the 4 fixed bytes; the + 1 is there because terminal positions count
        // from 1.
        bytes += 4 + digits(uint32_t(layout.row + r + 1)) + digits(uint32_t(layout.column + 1));
        for (int c = 0; c < layout.columns; ++c) {
            bytes +=
                2 + 12 + 1 + 3; // ESC [, "38;2;" ";48;2;" and the two ';' inside each, m, block
            for (uint32_t v :
                 {colours[2 * r * layout.columns + c], colours[(2 * r + 1) * layout.columns + c]})
                for (int shift : {16, 8, 0}) bytes += digits(v >> shift & 255);
        }
    }
    return bytes;
}

TEST(TerminalColours, ChangeOnlyFramesAreAQuarterOfRepaintingEveryCell) {
    const SeedFrames seed = seedFrames(7, 300);
    const TerminalLayout layout =
        layoutTerminalPicture(TerminalMode::truecolor, TerminalGeometry{80, 24, 0, 0});
    TerminalEncoder encoder;
    resetTerminalEncoder(encoder, TerminalMode::truecolor, layout);
    double changed = 0;
    double naive = 0;
    double repaint = 0;
    std::vector<uint32_t> colours;
    for (std::size_t f = 0; f < seed.frames.size(); ++f) {
        std::string out;
        encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
        // The first frame has no earlier one to differ from and would swamp the ratio; it is still
        // encoded so that the next one has.
        if (f == 0) continue;
        changed += double(out.size());
        averageCellColours(seed.frames[f], seed.palette, layout.columns, 2 * layout.rows, colours);
        naive += double(everyCellBytes(colours, layout));
        // A copy, so the repaint flag does not reach the encoder whose change-only output is being
        // measured.
        TerminalEncoder whole = encoder;
        whole.repaint = true;
        out.clear();
        encodeTerminalFrame(whole, seed.frames[f], seed.palette, out);
        repaint += double(out.size());
    }
    EXPECT_LE(changed, 0.25 * naive) << changed / naive << " of every cell's bytes";
    // Being strict, this also fails when no frame after the first was counted, as both sums would
    // be 0.
    EXPECT_LT(changed, repaint);
    RecordProperty("changed_per_naive", std::to_string(changed / naive));
    RecordProperty("changed_per_repaint", std::to_string(changed / repaint));
}

} // namespace
