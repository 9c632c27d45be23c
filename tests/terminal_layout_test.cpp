#include <gtest/gtest.h>

#include "platform/terminal/encoder.h"

namespace {

struct Placed {
    int column, row, columns, rows, pixelWidth, pixelHeight;
    bool tooSmall;
};

struct LayoutCase {
    TerminalMode mode;
    TerminalGeometry geometry;
    Placed want;
};

TEST(TerminalLayout, LetterboxesTheFourByThreePicture) {
    const TerminalMode cells = TerminalMode::truecolor;
    const LayoutCase cases[] = {
        // Unknown cells: twice as tall as wide.
        {cells, {80, 24, 0, 0}, {8, 0, 64, 24, 0, 0, false}},
        {cells, {160, 50, 0, 0}, {13, 0, 133, 50, 0, 0, false}},
        {TerminalMode::color16, {80, 60, 0, 0}, {0, 15, 80, 30, 0, 0, false}},
        // Known cells set the shape: 10 x 20 as assumed, 9 x 18 square ones, 8 x 8.
        {cells, {80, 24, 10, 20}, {8, 0, 64, 24, 0, 0, false}},
        {cells, {100, 50, 8, 8}, {16, 0, 67, 50, 0, 0, false}},
        // Kitty: the image at the cells' size in pixels (8 x 16 assumed when unknown).
        {TerminalMode::kitty, {80, 24, 10, 20}, {8, 0, 64, 24, 640, 480, false}},
        {TerminalMode::kitty, {80, 24, 0, 0}, {8, 0, 64, 24, 512, 384, false}},
        // Sixel: whole bands of six rows, the bottom row kept free.
        {TerminalMode::sixel, {100, 50, 8, 17}, {0, 6, 100, 36, 800, 600, false}},
        {TerminalMode::sixel, {80, 25, 10, 20}, {8, 0, 64, 24, 640, 480, false}},
        {TerminalMode::sixel, {160, 50, 10, 20}, {30, 5, 100, 38, 1000, 750, false}},
        // Too small for a picture, down to nothing at all and below.
        {cells, {19, 24, 0, 0}, {0, 0, 0, 0, 0, 0, true}},
        {cells, {80, 7, 0, 0}, {0, 0, 0, 0, 0, 0, true}},
        {TerminalMode::sixel, {1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, true}},
        {cells, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, true}},
        {cells, {-5, -5, -1, -1}, {0, 0, 0, 0, 0, 0, true}},
        // The smallest that gets one: 20 x 8.
        {cells, {20, 8, 0, 0}, {0, 0, 20, 8, 0, 0, false}},
        // Enormous claims stop growing the picture, which stays centred.
        {cells, {100000, 100000, 0, 0}, {49360, 49760, 1280, 480, 0, 0, false}},
        {TerminalMode::kitty,
         {2000000000, 2000000000, 1000, 1000},
         {999999999, 999999999, 2, 1, 1920, 960, false}},
        // Cell sizes past belief count as unknown.
        {TerminalMode::sixel,
         {30000, 30000, 100000, 1},
         {14937, 14976, 125, 47, 1000, 750, false}},
    };
    for (const LayoutCase& c : cases) {
        const TerminalLayout got = layoutTerminalPicture(c.mode, c.geometry);
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", " << c.geometry.columns << " x "
                     << c.geometry.rows << " (" << c.geometry.cellWidth << " x "
                     << c.geometry.cellHeight << ")");
        EXPECT_EQ(got.tooSmall, c.want.tooSmall);
        EXPECT_EQ(got.column, c.want.column);
        EXPECT_EQ(got.row, c.want.row);
        EXPECT_EQ(got.columns, c.want.columns);
        EXPECT_EQ(got.rows, c.want.rows);
        EXPECT_EQ(got.pixelWidth, c.want.pixelWidth);
        EXPECT_EQ(got.pixelHeight, c.want.pixelHeight);
        if (!got.tooSmall) {
            EXPECT_LE(got.column + got.columns, c.geometry.columns);
            EXPECT_LE(got.row + got.rows, c.geometry.rows);
        }
    }
}

} // namespace
