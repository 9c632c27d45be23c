// Where each scaler puts the picture in a window.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/picture_layout.h"

namespace {

struct LayoutCase {
    Scaler scaler;
    int pictureHeight, outputWidth, outputHeight;
    PictureLayout expected;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    const char* names[] = {"sharp", "nearest", "integer"};
    return out << names[static_cast<int>(c.scaler)] << " " << c.pictureHeight << " rows in "
               << c.outputWidth << "x" << c.outputHeight;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesThePicture) {
    const LayoutCase& c = GetParam();
    const PictureLayout got =
        layoutPicture(c.scaler, c.pictureHeight, c.outputWidth, c.outputHeight);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.factorX, c.expected.factorX);
    EXPECT_EQ(got.factorY, c.expected.factorY);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutTest,
    ::testing::Values(
        // The default window: 3 across, 3.6 down; sharp goes up to 4 rows a row.
        LayoutCase{Scaler::sharp, 240, 960, 720, {0, 0, 960, 720, 3, 4}},
        LayoutCase{Scaler::nearest, 240, 960, 720, {0, 0, 960, 720, 0, 0}},
        // Three lines a row: 600 tall, 800 wide for 4:3, centred.
        LayoutCase{Scaler::integer, 240, 960, 720, {80, 60, 800, 600, 3, 3}},
        LayoutCase{Scaler::sharp, 240, 1000, 750, {0, 0, 1000, 750, 4, 4}},
        LayoutCase{Scaler::integer, 240, 1000, 750, {100, 75, 800, 600, 3, 3}},
        // Letterboxed at the sides, or above and below; a narrow window limits integer by its
        // width.
        LayoutCase{Scaler::sharp, 240, 1920, 1080, {240, 0, 1440, 1080, 5, 6}},
        LayoutCase{Scaler::integer, 240, 1920, 1080, {293, 40, 1333, 1000, 5, 5}},
        LayoutCase{Scaler::integer, 240, 700, 1000, {83, 300, 533, 400, 2, 2}},
        // Square pixels: integer is a whole factor both ways.
        LayoutCase{Scaler::integer, 200, 1000, 750, {20, 75, 960, 600, 3, 3}},
        LayoutCase{Scaler::sharp, 200, 1000, 750, {0, 62, 1000, 625, 4, 4}},
        // Smaller than the frame: no whole number of lines fits; sharp stays at one.
        LayoutCase{Scaler::integer, 240, 300, 150, {50, 0, 200, 150, 1, 1}},
        LayoutCase{Scaler::sharp, 240, 160, 120, {0, 0, 160, 120, 1, 1}},
        LayoutCase{Scaler::sharp, 240, 0, 720, {0, 0, 0, 0, 0, 0}}));

// The one letterbox of the window, the terminal and the page: the largest rectangle of the
// shape, sizes rounded down, centred with the odd pixel to the right and below.
struct LetterboxCase {
    int outputWidth, outputHeight, pictureWidth, pictureHeight;
    int x, y, width, height;
};

TEST(Letterbox, FitsTheShapeCentred) {
    const LetterboxCase cases[] = {
        {960, 720, 320, 240, 0, 0, 960, 720},       // exactly 4:3
        {1920, 1080, 320, 240, 240, 0, 1440, 1080}, // bars at the sides
        {1000, 1001, 320, 240, 0, 125, 1000, 750},  // bars above and below, the odd row below
        {5, 3, 4, 3, 0, 0, 4, 3},                   // a shade too wide: the width rounds down
        {7, 9, 4, 3, 0, 2, 7, 5},                   // 7 x 5.25 rounds down to 7 x 5
        {1, 1, 320, 240, 0, 0, 1, 0},               // too small for a whole row
        {1000, 750, 320, 200, 0, 62, 1000, 625},    // square pixels
        {0, 720, 320, 240, 0, 0, 0, 0},             // nothing to fill
        {960, -1, 320, 240, 0, 0, 0, 0},
        {960, 720, 0, 240, 0, 0, 0, 0},
        // The largest outputs keep their products in 64 bits.
        {2147483647, 2147483647, 4, 3, 0, 268435456, 2147483647, 1610612735},
    };
    for (const LetterboxCase& c : cases) {
        const PictureLayout got =
            letterbox(c.outputWidth, c.outputHeight, c.pictureWidth, c.pictureHeight);
        SCOPED_TRACE(::testing::Message() << c.pictureWidth << ":" << c.pictureHeight << " in "
                                          << c.outputWidth << "x" << c.outputHeight);
        EXPECT_EQ(got.x, c.x);
        EXPECT_EQ(got.y, c.y);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.factorX, 0);
        EXPECT_EQ(got.factorY, 0);
    }
}

} // namespace
