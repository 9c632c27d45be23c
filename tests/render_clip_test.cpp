#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/renderer.h"

namespace {

using Point = std::pair<int32_t, int32_t>; // column, row

struct Face4 {
    std::array<int32_t, 5> x, y, z;
};

std::vector<Point> output(const ProjectedPolygon& p) {
    std::vector<Point> v;
    for (int i = 0; i < p.polyCount; ++i)
        v.emplace_back(p.polyX[static_cast<std::size_t>(i)], p.polyY[static_cast<std::size_t>(i)]);
    return v;
}

int clip(ProjectedPolygon& p, const Face4& f) {
    return clipAndProject(p, f.x.data(), f.y.data(), f.z.data(), 4);
}

// The points of a 4-vertex face by the plain 32-bit formulas: projections P0..P3, leaving
// points L(a->b) and the entering points in both forms, B(a->b) measured from the vertex
// behind and F(a->b) from the vertex in front.
std::string name(char kind, int a, int b = -1) {
    std::string s(1, kind);
    s.push_back(static_cast<char>('0' + a));
    if (b >= 0) s.push_back(static_cast<char>('0' + b));
    return s;
}

std::map<std::string, Point> expectedPoints(const Face4& f) {
    const int32_t d = projDist;
    std::map<std::string, Point> m;
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        m[name('P', i)] = {160 + (-f.x[k] * d) / f.z[k], 100 - (f.y[k] * d) / f.z[k]};
    }
    for (int i = 0; i < 4; ++i) {
        const auto a = static_cast<std::size_t>(i), b = a + 1;
        const int j = (i + 1) % 4;
        auto at = [&](int32_t base, int32_t diff, int32_t span, int32_t range) {
            return base + (diff * span) / range;
        };
        m[name('L', i, j)] = {160 - at(f.x[a], f.x[b] - f.x[a], f.z[a] - d, f.z[a] - f.z[b]),
                              100 - at(f.y[a], f.y[b] - f.y[a], f.z[a] - d, f.z[a] - f.z[b])};
        m[name('B', i, j)] = {160 - at(f.x[a], f.x[b] - f.x[a], d - f.z[a], f.z[b] - f.z[a]),
                              100 - at(f.y[a], f.y[b] - f.y[a], d - f.z[a], f.z[b] - f.z[a])};
        m[name('F', i, j)] = {160 - at(f.x[b], f.x[a] - f.x[b], f.z[b] - d, f.z[b] - f.z[a]),
                              100 - at(f.y[b], f.y[a] - f.y[b], f.z[b] - d, f.z[b] - f.z[a])};
    }
    return m;
}

// Every outcome for a 4-vertex face. In case A (vertex 0 in front) the entering point is
// measured from the vertex in front (F), in case B from the vertex behind (B).
TEST(ClipTest, AllOutcomesOfAFourVertexFace) {
    struct Row {
        std::array<bool, 4> front;
        std::vector<std::string> points;
    };
    const std::vector<Row> rows = {
        {{true, false, false, false}, {"P0", "L01", "F30"}},
        {{false, true, false, false}, {"B01", "P1", "L12"}},
        {{false, false, true, false}, {"B12", "P2", "L23"}},
        {{false, false, false, true}, {"B23", "P3", "L30"}},
        {{true, true, false, false}, {"P0", "P1", "L12", "F30"}},
        {{false, true, true, false}, {"B01", "P1", "P2", "L23"}},
        {{false, false, true, true}, {"B12", "P2", "P3", "L30"}},
        {{true, false, false, true}, {"P0", "L01", "F23", "P3"}},
        {{true, true, true, false}, {"P0", "P1", "P2", "L23", "F30"}},
        {{false, true, true, true}, {"B01", "P1", "P2", "P3", "L30"}},
        {{true, false, true, true}, {"P0", "L01", "F12", "P2", "P3"}},
        {{true, true, false, true}, {"P0", "P1", "L12", "F23", "P3"}},
        {{true, true, true, true}, {"P0", "P1", "P2", "P3"}},
    };
    // Uneven coordinates, so that the two entering forms disagree on some edges.
    const std::array<int32_t, 4> xs{101, -57, -133, 88}, ys{-29, 97, -71, 63};
    const std::array<int32_t, 4> zFront{301, 457, 389, 523}, zBehind{100, -20, 150, 200};
    for (const Row& row : rows) {
        Face4 f;
        for (std::size_t i = 0; i < 4; ++i) {
            f.x[i] = xs[i];
            f.y[i] = ys[i];
            f.z[i] = row.front[i] ? zFront[i] : zBehind[i];
        }
        f.x[4] = f.x[0], f.y[4] = f.y[0], f.z[4] = f.z[0];
        const auto points = expectedPoints(f);
        std::vector<Point> expected;
        for (const auto& name : row.points) expected.push_back(points.at(name));

        ProjectedPolygon p;
        p.polyX.fill(-9999);
        p.polyY.fill(-9999);
        ASSERT_EQ(clip(p, f), 1);
        EXPECT_EQ(output(p), expected) << "first point " << row.points[0];
        const std::size_t k = row.points.size();
        EXPECT_EQ(p.polyX[k], p.polyX[0]);
        EXPECT_EQ(p.polyY[k], p.polyY[0]);
        for (std::size_t i = k + 1; i < 9; ++i) EXPECT_EQ(p.polyX[i], -9999) << "entry " << i;
    }

    // No vertex in front: nothing is written.
    Face4 behind{{1, 2, 3, 4, 1}, {1, 2, 3, 4, 1}, {200, 100, 0, -50, 200}};
    ProjectedPolygon p;
    p.polyX.fill(7);
    p.polyY.fill(8);
    p.polyCount = 3;
    EXPECT_EQ(clip(p, behind), 0);
    EXPECT_EQ(p.polyCount, 3);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(p.polyX[i] * 10 + p.polyY[i], 78);
}

// The two entering forms describe the same point but truncate differently: from x 0, z 100
// behind to x 101, z 301 in front, cx is 50 measured from behind and 51 from in front.
TEST(ClipTest, EnteringFormsRoundDifferently) {
    // Case B: vertex 0 behind, the edge 0 -> 1 enters.
    Face4 b{{0, 101, 101, 0, 0}, {0, 0, 0, 0, 0}, {100, 301, 301, 100, 100}};
    ProjectedPolygon p;
    ASSERT_EQ(clip(p, b), 1);
    EXPECT_EQ(p.polyX[0], 110);
    // Case A: vertex 0 in front, the edge 3 -> 0 enters.
    Face4 a{{101, 101, 0, 0, 101}, {0, 0, 0, 0, 0}, {301, 301, 100, 100, 301}};
    ASSERT_EQ(clip(p, a), 1);
    ASSERT_EQ(p.polyCount, 4);
    EXPECT_EQ(p.polyX[3], 109);
}

TEST(ClipTest, VertexOnTheNearPlaneCountsAsBehind) {
    // Vertex 0 exactly at depth 200: it comes out twice, as the entering and the leaving point.
    Face4 f{{30, 30, -40, -40, 30}, {20, -60, -60, 20, 20}, {200, 400, 400, 400, 200}};
    ProjectedPolygon p;
    ASSERT_EQ(clip(p, f), 1);
    EXPECT_EQ(output(p),
              (std::vector<Point>{{130, 80}, {145, 130}, {180, 130}, {180, 90}, {130, 80}}));
    EXPECT_EQ(p.polyX[5], 130); // six entries: five vertices and the closing copy
    EXPECT_EQ(p.polyY[5], 80);

    // In case A a vertex on the plane between two in front also occurs twice in a row.
    Face4 g{{30, 30, -40, -40, 30}, {20, -60, -60, 20, 20}, {400, 200, 400, 400, 400}};
    ASSERT_EQ(clip(p, g), 1);
    EXPECT_EQ(output(p),
              (std::vector<Point>{{145, 90}, {130, 160}, {130, 160}, {180, 130}, {180, 90}}));
}

TEST(ClipTest, ProjectionTruncatesTowardZero) {
    Face4 f{{1, -1, -1, 1, 1}, {1, -1, 1, -1, 1}, {201, 201, 201, 201, 201}};
    ProjectedPolygon p;
    ASSERT_EQ(clip(p, f), 1);
    EXPECT_EQ(output(p), (std::vector<Point>(4, {160, 100})));
}

// Corner views of the scene's first frame: the front face's four corners at depth 490.
TEST(ClipTest, FirstFrameFrontFace) {
    Face4 f{{-140, -140, 140, 140, -140}, {-140, 140, 140, -140, -140}, {490, 490, 490, 490, 490}};
    ProjectedPolygon p;
    ASSERT_EQ(clip(p, f), 1);
    EXPECT_EQ(output(p), (std::vector<Point>{{217, 157}, {217, 43}, {103, 43}, {103, 157}}));
    EXPECT_EQ(p.polyX[4], 217);
    EXPECT_EQ(p.polyY[4], 157);
}

// Input outside the contract is refused without writing: no vertices, too many for the
// screen polygon, or a part in front of the near plane that is not one run.
TEST(ClipTest, RefusedInput) {
    std::array<int32_t, 9> x{}, y{}, z{};
    z.fill(500);
    ProjectedPolygon p;
    p.polyCount = 42;
    EXPECT_EQ(clipAndProject(p, x.data(), y.data(), z.data(), 0), 0);
    EXPECT_EQ(clipAndProject(p, x.data(), y.data(), z.data(), 8), 0);
    const std::array<int32_t, 5> twoRuns{500, 100, 500, 100, 500};
    EXPECT_EQ(clipAndProject(p, x.data(), y.data(), twoRuns.data(), 4), 0);
    EXPECT_EQ(p.polyCount, 42);
    EXPECT_EQ(clipAndProject(p, x.data(), y.data(), z.data(), 7), 1);
    EXPECT_EQ(p.polyCount, 7);
}

// Coordinates whose 32-bit products would overflow: the crossing points are exact, between
// the edge's ends, and nothing divides by a depth of zero or less.
TEST(ClipTest, HugeCoordinates) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    Face4 f{{lo, hi, hi, lo, lo}, {hi, hi, lo, lo, hi}, {hi, lo, hi, lo, hi}};
    ProjectedPolygon p;
    ASSERT_EQ(clip(p, f), 0); // two runs in front
    Face4 g{{lo, hi, hi, lo, lo}, {hi, hi, lo, lo, hi}, {hi, hi, lo, lo, hi}};
    ASSERT_EQ(clip(p, g), 1);
    ASSERT_EQ(p.polyCount, 4);
    // The edge 1 -> 2 from depth 2^31 - 1 to -2^31 crosses depth 200 almost half way.
    EXPECT_EQ(p.polyX[2], 160 - hi);
    EXPECT_EQ(p.polyY[2],
              static_cast<int32_t>(
                  100 - (int64_t{hi} - ((int64_t{hi} - lo) * (hi - 200LL) / (int64_t{hi} - lo)))));
    // The projections keep their exact quotients: x * 200 / z without overflow.
    EXPECT_EQ(p.polyX[0], 160 + 200 + 0);
}

} // namespace
