#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "render/edges.h"

namespace {

constexpr int32_t kUnset = -7777;

EdgeTables unsetTables() {
    EdgeTables t;
    t.leftEdge.fill(kUnset);
    t.rightEdge.fill(kUnset);
    t.spanTop = kUnset;
    t.spanBottom = kUnset;
    return t;
}

// The edge walk step by step, as a reference: position, error term, half step, strict test.
void referenceWalk(EdgeTables& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    if (dx == 0 && dy == 0) return;
    auto& table = (dy > 0 || (dy == 0 && dx < 0)) ? t.leftEdge : t.rightEdge;
    auto record = [&](int64_t row, int64_t column) {
        if (row >= 0 && row < kEdgeRows)
            table[static_cast<std::size_t>(row)] = static_cast<int32_t>(column);
    };
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t x = x0, y = y0;
    if (dx == 0) {
        for (int64_t n = 0; n <= ady; ++n) record(y0 + sy * n, x0);
    } else if (ady >= adx) {
        int64_t e = std::llabs(dy >> 1);
        record(y, x);
        for (int64_t n = 0; n < ady; ++n) {
            e += adx;
            if (e > ady) x += sx, e -= ady;
            y += sy;
            record(y, x);
        }
    } else if ((dx > 0 && dy > 0) || (dx < 0 && dy < 0)) {
        int64_t e = std::llabs(dx >> 1);
        record(y, x);
        for (int64_t n = 0; n < adx; ++n) {
            x += sx;
            e += ady;
            if (e > adx) y += sy, e -= adx, record(y, x);
        }
    } else {
        int64_t e = std::llabs(dx >> 1);
        for (int64_t n = 0; n < adx; ++n) {
            x += sx;
            e += ady;
            if (e > adx) record(y, x), y += sy, e -= adx;
        }
        record(y, x);
    }
}

TEST(EdgeWalkTest, SingleEdges) {
    struct Case {
        int32_t x0, y0, x1, y1;
        bool left;                 // which table
        std::vector<int32_t> rows; // rows 0, 1, ... as recorded
    };
    const std::vector<Case> cases = {
        {0, 0, 10, 1, true, {0, 6}},      {10, 1, 0, 0, false, {4, 10}},
        {0, 1, 10, 0, false, {10, 6}},    {10, 0, 0, 1, true, {4, 0}},
        {0, 0, 9, 1, true, {0, 6}},       {9, 0, 0, 1, true, {4, 0}},
        {0, 0, 1, 3, true, {0, 0, 0, 1}}, {1, 3, 0, 0, false, {0, 0, 1, 1}},
        {0, 0, 3, 3, true, {0, 1, 2, 3}}, {0, 0, 1, 1, true, {0, 0}},
        {1, 1, 0, 0, false, {0, 1}},      {0, 0, 10, 0, false, {10}},
        {10, 0, 0, 0, true, {0}},         {0, 0, 0, 3, true, {0, 0, 0, 0}},
        {5, 7, 4, 8, true, {}}, // one down, one across: both rows at the start column
    };
    for (const Case& c : cases) {
        EdgeTables t = unsetTables();
        t.spanTop = t.spanBottom = c.y0;
        walkEdge(t, c.x0, c.y0, c.x1, c.y1);
        const auto& written = c.left ? t.leftEdge : t.rightEdge;
        const auto& other = c.left ? t.rightEdge : t.leftEdge;
        std::vector<int32_t> expected = c.rows;
        const int32_t top = std::min(c.y0, c.y1), bottom = std::max(c.y0, c.y1);
        if (expected.empty()) expected.assign(static_cast<std::size_t>(bottom + 1), c.x0);
        for (int32_t r = 0; r < kEdgeRows; ++r) {
            const auto k = static_cast<std::size_t>(r);
            const int32_t want = r >= top && r <= bottom ? expected[k] : kUnset;
            EXPECT_EQ(written[k], want)
                << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " row " << r;
            EXPECT_EQ(other[k], kUnset);
        }
        EXPECT_EQ(t.spanTop, c.left ? c.y0 : std::min(c.y0, c.y1));
        EXPECT_EQ(t.spanBottom, c.left ? std::max(c.y0, c.y1) : c.y0);
    }
}

// The per-row columns agree with the step-by-step walk for every short edge in every
// direction, also where the edge reaches past the tables' first or last row.
TEST(EdgeWalkTest, AgreesWithSteppingOnAllShortEdges) {
    for (int32_t y0 : {-13, 0, 7, 190, 205})
        for (int32_t dy = -30; dy <= 30; ++dy)
            for (int32_t dx = -30; dx <= 30; ++dx) {
                EdgeTables a = unsetTables(), b = unsetTables();
                walkEdge(a, 50, y0, 50 + dx, y0 + dy);
                referenceWalk(b, 50, y0, 50 + dx, y0 + dy);
                ASSERT_EQ(a.leftEdge, b.leftEdge) << dx << "," << dy << " from row " << y0;
                ASSERT_EQ(a.rightEdge, b.rightEdge) << dx << "," << dy << " from row " << y0;
            }
}

// Long edges far off the screen: the same columns as stepping through millions of steps.
TEST(EdgeWalkTest, AgreesWithSteppingOnLongEdges) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> far(-1000000, 1000000), near(-50, 250);
    for (int n = 0; n < 40; ++n) {
        const int32_t x0 = far(rng), x1 = far(rng);
        const int32_t y0 = n % 2 ? far(rng) : near(rng), y1 = n % 3 ? far(rng) : near(rng);
        EdgeTables a = unsetTables(), b = unsetTables();
        walkEdge(a, x0, y0, x1, y1);
        referenceWalk(b, x0, y0, x1, y1);
        ASSERT_EQ(a.leftEdge, b.leftEdge) << x0 << "," << y0 << " -> " << x1 << "," << y1;
        ASSERT_EQ(a.rightEdge, b.rightEdge) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
    // Across the whole 32-bit range: finishes at once. Row 0 is entered by the tenth row
    // move, after ceil((10 * adx + 1 - floor(adx / 2)) / 220) column steps.
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    EdgeTables t = unsetTables();
    walkEdge(t, lo, -10, hi, 210); // column-major, leading
    const int64_t adx = int64_t{hi} - lo;
    EXPECT_EQ(t.leftEdge[0], lo + (10 * adx + 1 - adx / 2 + 219) / 220);
    walkEdge(t, 3, lo, 3, hi);
    EXPECT_EQ(t.leftEdge[199], 3);
}

const std::vector<int32_t> frontX{217, 217, 103, 103, 217}, frontY{157, 43, 43, 157, 157};

TEST(EdgeTablesTest, FirstFrameSquare) {
    EdgeTables t = unsetTables();
    ASSERT_TRUE(buildEdgeTables(t, ClipWindow{}, frontX.data(), frontY.data(), 4));
    EXPECT_EQ(t.spanTop, 43);
    EXPECT_EQ(t.spanBottom, 157);
    for (std::size_t r = 0; r < kEdgeRows; ++r) {
        const bool inside = r >= 43 && r <= 157;
        EXPECT_EQ(t.leftEdge[r], inside ? 103 : kUnset) << r;
        EXPECT_EQ(t.rightEdge[r], inside ? 217 : kUnset) << r;
    }
}

// Reversed, the tables swap sides; the top row keeps both ends at 217 because the rightward
// top edge is walked after the upward left edge.
TEST(EdgeTablesTest, FirstFrameSquareReversed) {
    const std::vector<int32_t> x{217, 103, 103, 217, 217}, y{157, 157, 43, 43, 157};
    EdgeTables t = unsetTables();
    ASSERT_TRUE(buildEdgeTables(t, ClipWindow{}, x.data(), y.data(), 4));
    EXPECT_EQ(t.spanTop, 43);
    EXPECT_EQ(t.spanBottom, 157);
    for (std::size_t r = 43; r <= 157; ++r) {
        EXPECT_EQ(t.leftEdge[r], 217) << r;
        EXPECT_EQ(t.rightEdge[r], r == 43 ? 217 : 103) << r;
    }
}

TEST(EdgeTablesTest, RejectsWriteNothing) {
    struct Case {
        std::vector<int32_t> x, y;
        uint8_t count;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {{320, 330, 330, 320}, {10, 10, 20, 10}, 3, false}, // right of the window
        {{319, 330, 330, 319}, {10, 10, 20, 10}, 3, true},  // touches the last column
        {{-5, -1, -1, -5}, {10, 10, 20, 10}, 3, false},     // left of it
        {{10, 20, 20, 10}, {-9, -9, 0, -9}, 3, true},       // touches the first row
        {{10, 20, 20, 10}, {-9, -9, -1, -9}, 3, false},     // above it
        {{10, 20, 20, 10}, {200, 200, 230, 200}, 3, false}, // below it
        {{5, 5}, {5, 5}, 0, false},
        {{5, 5}, {5, 5}, 1, false},
        {{5, 5, 5, 5}, {9, 9, 9, 9}, 3, false}, // all on one point
        {std::vector<int32_t>(10, 5), std::vector<int32_t>(10, 5), 9, false},
    };
    for (const Case& c : cases) {
        EdgeTables t = unsetTables();
        EXPECT_EQ(buildEdgeTables(t, ClipWindow{}, c.x.data(), c.y.data(), c.count), c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(t.spanTop, kUnset);
            EXPECT_EQ(t.spanBottom, kUnset);
            EXPECT_EQ(t.leftEdge, unsetTables().leftEdge);
            EXPECT_EQ(t.rightEdge, unsetTables().rightEdge);
        }
    }
}

// A polygon reaching past the first and last rows is walked in full; only rows 0..199 are
// stored and the row range is clipped to the window afterwards.
TEST(EdgeTablesTest, VerticalClip) {
    const std::vector<int32_t> x{150, 100, 250, 150}, y{-15, 215, 215, -15};
    EdgeTables t = unsetTables();
    ASSERT_TRUE(buildEdgeTables(t, ClipWindow{}, x.data(), y.data(), 3));
    EXPECT_EQ(t.spanTop, 0);
    EXPECT_EQ(t.spanBottom, 199);
    EdgeTables walked = unsetTables();
    referenceWalk(walked, 150, -15, 100, 215);
    referenceWalk(walked, 100, 215, 250, 215);
    referenceWalk(walked, 250, 215, 150, -15);
    EXPECT_EQ(t.leftEdge, walked.leftEdge);
    EXPECT_EQ(t.rightEdge, walked.rightEdge);

    ClipWindow window;
    window.clipYMin = 20;
    window.clipYMax = 120;
    ASSERT_TRUE(buildEdgeTables(t, window, x.data(), y.data(), 3));
    EXPECT_EQ(t.spanTop, 20);
    EXPECT_EQ(t.spanBottom, 120);
    EXPECT_EQ(t.leftEdge, walked.leftEdge); // the tables are not clipped to the window
}

} // namespace
