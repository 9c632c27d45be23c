// The fast paths against the plain stepping loops they stand for, side by side: every pixel
// and every table entry must be the same, for the scene's frames and for planes, polygons and
// textures far outside it (where 32-bit arithmetic wraps).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "driver/frame_loop.h"
#include "driver/scene.h"
#include "frame/back_buffer.h"
#include "platform/headless_platform.h"
#include "render/edges.h"
#include "render/renderer.h"
#include "render/spans.h"

namespace {

// Neighbouring texels differ, so a sample one texel off changes the pixel: a step right adds 37
// modulo 251, and a step down adds 128 * 37 + 11 = 4747, which is 229 modulo 251. Texel 0 is 0,
// texel 1 is 37 and texel 128 is 229.
Texture patternTexture() {
    Texture t;
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>((i * 37 + i / 128 * 11) % 251);
    return t;
}

// Two complete renderers, one on the fast paths and one on the stepping loops alone.
struct SideBySide {
    // The angle tables and the texture are shared, while each path has its own scene, render state
    // and frame, so neither can hide a difference by overwriting the other's results.
    AngleTables tables;
    Texture texture = patternTexture();
    Scene fastScene, steppedScene;
    RenderState fastRender, steppedRender;
    BackBuffer fastFrame{}, steppedFrame{};

    SideBySide() {
        buildAngleTables(tables);
        initScene(fastScene, texture.data());
        initScene(steppedScene, texture.data());
    }
    // Draws the same angles on both paths and compares the pixels, the resulting orientation and
    // the edge tables left after drawing. The render states are not cleared between calls, so old
    // table entries carry over on both sides alike.
    bool sameFrame(int32_t x, int32_t y, int32_t z) {
        clearBackBuffer(fastFrame);
        clearBackBuffer(steppedFrame);
        drawScene(fastScene, tables, fastRender, fastFrame, x, y, z);
        drawScene(steppedScene, tables, steppedRender, steppedFrame, x, y, z, DrawPath::stepping);
        // memcmp compares the matrices bit by bit, which is stricter than comparing floats: 0.0
        // and -0.0 count as different.
        const bool same = fastFrame == steppedFrame &&
                          std::memcmp(&fastScene.object.orientation,
                                      &steppedScene.object.orientation, sizeof(Mat3)) == 0 &&
                          fastRender.edges.leftEdge == steppedRender.edges.leftEdge &&
                          fastRender.edges.rightEdge == steppedRender.edges.rightEdge;
        // Both orientations are reset after the comparison, whatever its result, so each call
        // starts from the same pose and the order of the angle triples does not matter.
        resetOrientation(fastScene);
        resetOrientation(steppedScene);
        return same;
    }
};

// The schedule of the demo's frames for a seed, as the frame loop advances it.
std::vector<std::array<int32_t, 3>> schedule(uint32_t seed, int frames) {
    HeadlessPlatform platform(0, "");
    auto state = std::make_unique<FrameLoopState>();
    FrameLoopConfig config;
    // Nothing is drawn here, only the spin angles are read, so no real texture is named.
    config.textureFile = "/nonexistent/texture.pcx";
    config.seed = seed;
    startFrameLoop(platform, *state, config);
    std::vector<std::array<int32_t, 3>> spins;
    for (int i = 0; i < frames; ++i) {
        // Recorded before advancing, so the first entry holds the angles the loop starts with.
        spins.push_back({state->spins.x.angle, state->spins.y.angle, state->spins.z.angle});
        advanceSpins(state->spins, state->random);
    }
    return spins;
}

TEST(FastPathTest, GoldenAnglesAndEveryFrameOfSeveralSeeds) {
    auto s = std::make_unique<SideBySide>();
    // The first entry fixes the element type as std::array, which lets the others be plain braces.
    for (const auto& [x, y, z] : {std::array{0, 0, 0},
                                  {3, 2, 2},
                                  {90, 0, 0},
                                  {89, 1, 0},
                                  {100, 0, 0},
                                  {180, 0, 0},
                                  {45, 30, 60},
                                  {360, 360, 360},
                                  {200, 100, 300},
                                  {0, 90, 0},
                                  {0, 0, 90},
                                  {270, 270, 270}})
        ASSERT_TRUE(s->sameFrame(x, y, z)) << x << "," << y << "," << z;
    // A minute of frames at 60 per second for each seed.
    for (uint32_t seed : {1u, 7u, 4242u})
        for (const auto& [x, y, z] : schedule(seed, 3600))
            ASSERT_TRUE(s->sameFrame(x, y, z))
                << "seed " << seed << ": " << x << "," << y << "," << z;
}

// Each axis turns alone through 0 to 360, both ends included, which makes 1083 frames; 2000 random
// triples then mix the axes.
TEST(FastPathTest, AllAnglesOfEachAxisAndRandomTriples) {
    auto s = std::make_unique<SideBySide>();
    // The seed is fixed, so a failing triple comes back on the next run with the same library.
    std::mt19937 gen(99);
    std::uniform_int_distribution<int32_t> any(0, 360);
    for (int32_t n = 0; n <= 360; ++n) {
        ASSERT_TRUE(s->sameFrame(n, 0, 0)) << n;
        ASSERT_TRUE(s->sameFrame(0, n, 0)) << n;
        ASSERT_TRUE(s->sameFrame(0, 0, n)) << n;
    }
    for (int i = 0; i < 2000; ++i) {
        const int32_t x = any(gen), y = any(gen), z = any(gen);
        ASSERT_TRUE(s->sameFrame(x, y, z)) << x << "," << y << "," << z;
    }
}

// Random planes in three ranges: the scene's, near the edge of 32 bits, and any at all; some
// with ratios that are exact whole numbers along the row (num a multiple of denom).
TexturePlanes randomPlanes(std::mt19937& gen, int tier) {
    // Bounds are 64-bit, but those passed here fit in 32 bits, so the cast keeps the value.
    auto in = [&](int64_t lo, int64_t hi) {
        return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(gen));
    };
    const int64_t big = tier == 0 ? 20000 : tier == 1 ? (int64_t{1} << 26) : INT32_MAX;
    const int64_t base = tier == 0 ? 3000000 : tier == 1 ? (int64_t{1} << 30) : INT32_MAX;
    const int64_t wBig = tier == 0 ? 300 : tier == 1 ? (int64_t{1} << 22) : INT32_MAX;
    const int64_t wBase = tier == 0 ? 60000 : tier == 1 ? (int64_t{1} << 24) : INT32_MAX;
    TexturePlanes p;
    // Must be set before numPlane runs, since the lambda reads it to build its multiples.
    p.denomPlane = {in(-wBig, wBig), in(-wBig, wBig), in(-wBase, wBase)};
    auto numPlane = [&] {
        // Taken about one time in four in the first two tiers. With k = 5 and a denom plane of 2,
        // 3, 100 the result is 9 to 11, 15 and 498 to 502: a ratio of exactly 5, or just beside
        // it, where a rounding slip would show.
        if (tier < 2 && in(0, 3) == 0) { // a whole multiple of denom, maybe a little off
            // Reaches a little past both ends of 0 to 127, the texel indices across a 128-wide
            // texture.
            const int32_t k = in(-3, 131);
            const PlaneCoefs& w = p.denomPlane;
            return PlaneCoefs{w.perX * k + in(-1, 1), w.perY * k, w.base * k + in(-2, 2)};
        }
        return PlaneCoefs{in(-big, big), in(-big, big), in(-base, base)};
    };
    p.uNumPlane = numPlane();
    p.vNumPlane = numPlane();
    // The trends are drawn independently of the planes. They need not describe a real surface,
    // because the test asks only that both paths agree.
    p.uTrendSlope = in(-50, 50);
    p.uTrendBase = in(-2000, 2000);
    p.vTrendSlope = in(-50, 50);
    p.vTrendBase = in(-2000, 2000);
    return p;
}

TEST(FastPathTest, RandomPlanesSpansAndTextureSizes) {
    std::mt19937 gen(2026);
    auto in = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(gen);
    };
    const Texture texture = patternTexture();
    auto fast = std::make_unique<BackBuffer>(), stepped = std::make_unique<BackBuffer>();
    // The choices cycle by 3 (plane range), 2 (window) and 5 (texture size), which share no
    // factor, so each combination comes up once in 30 cases.
    for (int n = 0; n < 6000; ++n) {
        const TexturePlanes p = randomPlanes(gen, n % 3);
        ClipWindow clip;
        if (n % 2) {
            clip.clipXMin = in(0, 100);
            // Drawn from the minimum upwards, so the window is never empty.
            clip.clipXMax = in(clip.clipXMin, 319);
            clip.clipYMin = in(0, 100);
            clip.clipYMax = in(clip.clipYMin, 199);
        }
        EdgeTables edges;
        // May start above row 0 and end below row 199, so both fills have to cope with rows
        // outside the tables.
        edges.spanTop = in(-10, 150);
        edges.spanBottom = in(edges.spanTop, 210);
        for (std::size_t r = 0; r < kEdgeRows; ++r) {
            // The two ends are independent: some rows have the right end left of the left one, and
            // some reach past columns 0 and 319.
            edges.leftEdge[r] = in(-40, 330);
            edges.rightEdge[r] = in(-40, 360);
        }
        SceneObject object;
        object.texels = texture.data();
        if (n % 5 == 0) {
            object.texWidth = in(1, 128);
            object.texHeight = in(1, 128);
        }
        // Each fill gets its own copy, because the tables are compared afterwards as well as the
        // pixels.
        EdgeTables fastEdges = edges, steppedEdges = edges;
        // An equal background makes a pixel written by only one path stand out, unless the texel
        // happens to be 0xEE too.
        fast->fill(0xEE);
        stepped->fill(0xEE);
        fillTextureSpans(fastEdges, clip, *fast, object, p);
        fillTextureSpansStepping(steppedEdges, clip, *stepped, object, p);
        ASSERT_EQ(*fast, *stepped) << "case " << n;
        ASSERT_EQ(fastEdges.leftEdge, steppedEdges.leftEdge) << "case " << n;
        ASSERT_EQ(fastEdges.rightEdge, steppedEdges.rightEdge) << "case " << n;
    }
}

// Whole polygons: random screen outlines and matrices through drawTexturedPolygon.
TEST(FastPathTest, RandomPolygonsAndMatrices) {
    std::mt19937 gen(77);
    auto in = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(gen);
    };
    const Texture texture = patternTexture();
    auto fast = std::make_unique<RenderState>(), stepped = std::make_unique<RenderState>();
    auto fastFrame = std::make_unique<BackBuffer>(), steppedFrame = std::make_unique<BackBuffer>();
    for (int n = 0; n < 4000; ++n) {
        // Room for eight vertices and the closing copy of the first: with count 8 that copy lands
        // in x[8], the last entry.
        std::array<int32_t, 9> x{}, y{};
        const auto count = static_cast<uint8_t>(in(3, 8));
        // One case in four reaches 100000 pixels off the screen; the others stay within 400 of it.
        const int32_t reach = n % 4 == 0 ? 100000 : 400;
        for (int i = 0; i < count; ++i) {
            x[static_cast<std::size_t>(i)] = in(-reach, 320 + reach);
            y[static_cast<std::size_t>(i)] = in(-reach, 200 + reach);
        }
        x[count] = x[0];
        y[count] = y[0];
        // The two matrices are unrelated despite the name inverse. Its entries are whole numbers
        // over a power of two, such as 3 / 8 = 0.375, so a float holds them exactly.
        Mat3 inverse, vertices;
        for (float& v : inverse.m)
            v = static_cast<float>(in(-256, 256)) / static_cast<float>(1 << in(0, 9));
        for (float& v : vertices.m) v = static_cast<float>(in(-700, 700));
        SceneObject object;
        object.texels = texture.data();
        fastFrame->fill(0);
        steppedFrame->fill(0);
        drawTexturedPolygon(*fast, *fastFrame, x.data(), y.data(), count, object, inverse,
                            vertices);
        drawTexturedPolygon(*stepped, *steppedFrame, x.data(), y.data(), count, object, inverse,
                            vertices, DrawPath::stepping);
        ASSERT_EQ(*fastFrame, *steppedFrame) << "case " << n;
    }
}

// The two ways of walking an edge agree, for short edges and long ones, on and off the screen.
TEST(FastPathTest, EdgeStepsAndRowsAgree) {
    std::mt19937 gen(5150);
    auto in = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(gen);
    };
    for (int n = 0; n < 20000; ++n) {
        const int32_t reach = n % 3 == 0 ? 6000 : n % 3 == 1 ? 400 : 3;
        const int32_t x0 = in(-reach, 320 + reach), y0 = in(-reach, 200 + reach);
        // Every seventh edge is nearly vertical and every eleventh nearly horizontal. When n is a
        // multiple of 77 both hold, giving ends at most two apart each way, sometimes the same
        // point.
        const int32_t x1 = n % 7 == 0 ? x0 + in(-2, 2) : in(-reach, 320 + reach);
        const int32_t y1 = n % 11 == 0 ? y0 + in(-2, 2) : in(-reach, 200 + reach);
        EdgeTables steps, rows;
        steps.leftEdge.fill(-7);
        steps.rightEdge.fill(-7);
        // Copied after the fill, so both start with the same span fields as well as the same
        // columns; entries that neither walk writes keep -7.
        rows = steps;
        walkEdgeSteps(steps, x0, y0, x1, y1);
        walkEdgeRows(rows, x0, y0, x1, y1);
        ASSERT_EQ(steps.leftEdge, rows.leftEdge) << x0 << "," << y0 << " " << x1 << "," << y1;
        ASSERT_EQ(steps.rightEdge, rows.rightEdge) << x0 << "," << y0 << " " << x1 << "," << y1;
        ASSERT_EQ(steps.spanTop, rows.spanTop);
        ASSERT_EQ(steps.spanBottom, rows.spanBottom);
    }
}

} // namespace
