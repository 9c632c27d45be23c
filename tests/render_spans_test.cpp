#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>

#include "driver/scene.h"
#include "math/invert.h"
#include "render/planes.h"
#include "render/renderer.h"
#include "render/spans.h"

namespace {

constexpr uint8_t kBlank = 0xEE; // never a texel of the textures below

// Textures whose texel tells its own u, or its own v.
Texture textureOfU() {
    Texture t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i % kTextureSize);
    return t;
}
Texture textureOfV() {
    Texture t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i / kTextureSize);
    return t;
}

struct SpanFixture : ::testing::Test {
    void SetUp() override {
        frame->fill(kBlank);
        buildAngleTables(tables);
    }
    uint8_t pixel(int x, int y) const {
        return (*frame)[static_cast<std::size_t>(y * kScreenWidth + x)];
    }
    // One face of the scene's first frame, drawn alone.
    void drawFirstFrameFace(bool front, const Texture& texture) {
        initScene(scene, texture.data());
        buildOrientation(tables, scene.object, 0, 0, 0);
        transformCorners(scene);
        const FaceArray& x = front ? scene.frontX : scene.backX;
        const FaceArray& y = front ? scene.frontY : scene.backY;
        const FaceArray& z = front ? scene.frontZ : scene.backZ;
        Mat3 inverse;
        invert3x3(front ? frontTexCoords : backTexCoords, inverse);
        ASSERT_EQ(clipAndProject(render.poly, x.data(), y.data(), z.data(), 4), 1);
        drawTexturedPolygon(render, *frame, render.poly.polyX.data(), render.poly.polyY.data(),
                            render.poly.polyCount, scene.object, inverse,
                            faceVertexMatrix(x, y, z));
    }
    // Fills a single row with planes that are constant down the rows.
    void fillRow(int32_t y, int32_t left, int32_t right, const TexturePlanes& planes,
                 const Texture& texture, const ClipWindow& clip = ClipWindow{}) {
        render.edges.leftEdge[static_cast<std::size_t>(y)] = left;
        render.edges.rightEdge[static_cast<std::size_t>(y)] = right;
        render.edges.spanTop = render.edges.spanBottom = y;
        SceneObject object;
        object.texels = texture.data();
        fillTextureSpans(render.edges, clip, *frame, object, planes);
    }

    AngleTables tables;
    Scene scene;
    RenderState render;
    std::unique_ptr<BackBuffer> frame = std::make_unique<BackBuffer>();
};

TEST_F(SpanFixture, FirstFrameCoverageAndTexelRows) {
    const Texture v = textureOfV();
    drawFirstFrameFace(true, v);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool inside = y >= 43 && y <= 157 && x >= 103 && x <= 217;
            ASSERT_EQ(pixel(x, y) != kBlank, inside) << x << "," << y;
        }
    // v along each row is constant; 128 in row 157 is clamped to 127.
    for (const auto& [row, value] : {std::pair{43, 0}, {44, 1}, {100, 64}, {156, 127}, {157, 127}})
        for (int x = 103; x <= 217; ++x) ASSERT_EQ(pixel(x, row), value) << x << "," << row;
}

// Where u / denom is an exact integer (8, 36, 92, 120), stepping up gives one less than the
// division would; the next column catches up.
TEST_F(SpanFixture, FirstFrameSteppedU) {
    const Texture u = textureOfU();
    drawFirstFrameFace(true, u);
    for (const auto& [column, value] : {std::pair{103, 0},
                                        {110, 7},
                                        {111, 9},
                                        {135, 35},
                                        {136, 37},
                                        {185, 91},
                                        {210, 119},
                                        {217, 127}})
        EXPECT_EQ(pixel(column, 43), value) << column;
    for (int y = 43; y <= 157; ++y) EXPECT_EQ(pixel(110, y), 7) << y;
}

// The back face fills its tables from the wrong sides: only the top row's one-pixel span at
// column 217 is drawn, with texel (127, 0).
TEST_F(SpanFixture, FirstFrameBackFaceDrawsOnePixel) {
    for (const Texture& t : {textureOfU(), textureOfV()}) {
        frame->fill(kBlank);
        drawFirstFrameFace(false, t);
        int drawn = 0;
        for (uint8_t p : *frame) drawn += p != kBlank;
        EXPECT_EQ(drawn, 1);
    }
    EXPECT_EQ(pixel(217, 43), 0); // v
    frame->fill(kBlank);
    drawFirstFrameFace(false, textureOfU());
    EXPECT_EQ(pixel(217, 43), 127);
}

// Spans cut by the window start at its edges, found by division there, and the cut ends go
// back into the tables. A span wholly outside is skipped and keeps its table entries.
TEST_F(SpanFixture, SpansClippedAtBothWindowEdges) {
    render.clip.clipXMin = 110;
    render.clip.clipXMax = 200;
    const Texture u = textureOfU();
    drawFirstFrameFace(true, u);
    for (int y = 43; y <= 157; ++y) {
        EXPECT_EQ(render.edges.leftEdge[static_cast<std::size_t>(y)], 110);
        EXPECT_EQ(render.edges.rightEdge[static_cast<std::size_t>(y)], 200);
        EXPECT_EQ(pixel(109, y), kBlank);
        EXPECT_EQ(pixel(110, y), 8); // divided: exactly 8
        EXPECT_EQ(pixel(111, y), 9);
        EXPECT_EQ(pixel(200, y), pixel(200, 43));
        EXPECT_EQ(pixel(201, y), kBlank);
    }

    TexturePlanes p;
    p.denomPlane.base = 1000;
    fillRow(60, 250, 300, p, u, render.clip);
    fillRow(61, 20, 105, p, u, render.clip);
    EXPECT_EQ(render.edges.leftEdge[60], 250);
    EXPECT_EQ(render.edges.rightEdge[60], 300);
    EXPECT_EQ(render.edges.leftEdge[61], 20);
    EXPECT_EQ(render.edges.rightEdge[61], 105);
}

// One-pixel spans: the texel comes from the division alone, clamped to the texture.
TEST_F(SpanFixture, SinglePixelSpansDivideAndClamp) {
    struct Case {
        int32_t uNum, denom, u; // u < 0: nothing drawn
    };
    const Case cases[] = {{5900, 1000, 5},     {-1000, 1000, 0},    {-500, 1000, 0},
                          {128000, 1000, 127}, {127999, 1000, 127}, {7000, -1000, 0},
                          {-7000, -1000, 7},   {5, 0, -1}};
    const Texture u = textureOfU();
    for (const Case& c : cases) {
        frame->fill(kBlank);
        TexturePlanes p;
        p.uNumPlane = {123, 0, c.uNum}; // perX has no effect at column 160
        p.denomPlane = {77, 0, c.denom};
        fillRow(10, 160, 160, p, u);
        int drawn = 0;
        for (uint8_t px : *frame) drawn += px != kBlank;
        EXPECT_EQ(drawn, c.u < 0 ? 0 : 1) << c.uNum << "/" << c.denom;
        if (c.u >= 0) {
            EXPECT_EQ(pixel(160, 10), c.u) << c.uNum << "/" << c.denom;
        }
    }
}

// The planes negated give the same ratios with a negative denom: the other four variants.
class SignFixture : public SpanFixture, public ::testing::WithParamInterface<int32_t> {
  protected:
    TexturePlanes signed_(TexturePlanes p) const {
        const int32_t s = GetParam();
        for (PlaneCoefs* c : {&p.uNumPlane, &p.vNumPlane, &p.denomPlane})
            *c = {c->perX * s, c->perY * s, c->base * s};
        return p;
    }
};

// denom = 10500 + 1000 (160 - x) changes sign between columns 170 and 171; u = 20000 / denom
// grows to exactly 40 at 170 (stepped: 39). Column 171 repeats 39 and the row ends.
TEST_P(SignFixture, DenomChangingSignEndsTheRow) {
    TexturePlanes p;
    p.uNumPlane.base = 20000;
    p.denomPlane = {1000, 0, 10500};
    p.uTrendBase = 1;
    p.vTrendBase = 1;
    fillRow(20, 150, 200, signed_(p), textureOfU());
    EXPECT_EQ(pixel(150, 20), 0);
    EXPECT_EQ(pixel(169, 20), 13);
    EXPECT_EQ(pixel(170, 20), 39);
    EXPECT_EQ(pixel(171, 20), 39);
    for (int x = 172; x <= 200; ++x) EXPECT_EQ(pixel(x, 20), kBlank) << x;
}

// u = 1000 (170 - x) / 300 falls; a trend of exactly 0 counts as falling. Where uNum reaches
// 0, at column 170, the pixel repeats the previous u (3) and the row ends though the span
// goes on.
TEST_P(SignFixture, FallingUReachingZeroEndsTheRow) {
    TexturePlanes p;
    p.uNumPlane = {1000, 0, 10000};
    p.denomPlane.base = 300;
    p.uTrendBase = 0;
    p.vTrendBase = 1;
    fillRow(30, 150, 200, signed_(p), textureOfU());
    EXPECT_EQ(pixel(150, 30), 66);
    EXPECT_EQ(pixel(166, 30), 13);
    EXPECT_EQ(pixel(169, 30), 3);
    EXPECT_EQ(pixel(170, 30), 3);
    for (int x = 171; x <= 200; ++x) EXPECT_EQ(pixel(x, 30), kBlank) << x;
}

INSTANTIATE_TEST_SUITE_P(BothSigns, SignFixture, ::testing::Values(1, -1));

// A row skipped in the middle (empty, or denom 0 at its first pixel) still moves the row
// values on: the rows below come out as without the skip.
TEST_F(SpanFixture, SkippedRowsAdvanceTheRowValues) {
    const Texture v = textureOfV();
    drawFirstFrameFace(true, v);
    const BackBuffer whole = *frame;
    frame->fill(kBlank);
    const std::vector<int32_t> x{217, 217, 103, 103, 217}, y{157, 43, 43, 157, 157};
    SceneObject object;
    object.texels = v.data();
    Mat3 inverse;
    invert3x3(frontTexCoords, inverse);
    initScene(scene, v.data());
    transformCorners(scene);
    const TexturePlanes planes =
        setupTexturePlanes(faceVertexMatrix(scene.frontX, scene.frontY, scene.frontZ), inverse);
    render.edges.spanTop = 43;
    render.edges.spanBottom = 157;
    for (std::size_t r = 43; r <= 157; ++r) {
        render.edges.leftEdge[r] = r == 50 ? 300 : 103;
        render.edges.rightEdge[r] = 217;
    }
    fillTextureSpans(render.edges, ClipWindow{}, *frame, object, planes);
    for (int col = 103; col <= 217; ++col) {
        EXPECT_EQ(pixel(col, 50), kBlank);
        EXPECT_EQ(pixel(col, 51), whole[static_cast<std::size_t>(51 * kScreenWidth + col)]);
        EXPECT_EQ(pixel(col, 157), whole[static_cast<std::size_t>(157 * kScreenWidth + col)]);
    }
}

// The stepping as described, with products formed directly in 64 bits and counters that
// step without bound: a reference for the running products and the eight variants.
void referenceFill(const EdgeTables& edges, const ClipWindow& clip, BackBuffer& frame,
                   const Texture& texture, const TexturePlanes& p) {
    auto at = [&](int64_t u, int64_t v) { return texture[static_cast<std::size_t>(v * 128 + u)]; };
    for (int32_t y = edges.spanTop; y <= edges.spanBottom; ++y) {
        int64_t left = edges.leftEdge[static_cast<std::size_t>(y)];
        int64_t right = edges.rightEdge[static_cast<std::size_t>(y)];
        if (left > clip.clipXMax || right < clip.clipXMin) continue;
        left = std::max<int64_t>(left, clip.clipXMin);
        right = std::min<int64_t>(right, clip.clipXMax);
        if (left > right) continue;
        const RowValues rv = rowValuesAt(p, y);
        int64_t uNum = rv.uNumRow + int64_t{p.uNumPlane.perX} * (160 - left);
        int64_t vNum = rv.vNumRow + int64_t{p.vNumPlane.perX} * (160 - left);
        int64_t denom = rv.denomRow + int64_t{p.denomPlane.perX} * (160 - left);
        if (denom == 0) continue;
        int64_t u = std::clamp<int64_t>(uNum / denom, 0, 127);
        int64_t v = std::clamp<int64_t>(vNum / denom, 0, 127);
        uint8_t* row = frame.data() + y * kScreenWidth;
        row[left] = at(u, v);
        const bool pos = denom > 0, uUp = rv.uTrend > 0, vUp = rv.vTrend > 0;
        int64_t uc = u, vc = v;
        for (int64_t x = left + 1; x <= right; ++x) {
            uNum -= p.uNumPlane.perX;
            vNum -= p.vNumPlane.perX;
            denom -= p.denomPlane.perX;
            if ((pos ? denom <= 0 : denom >= 0) || (!uUp && (pos ? uNum <= 0 : uNum >= 0)) ||
                (!vUp && (pos ? vNum <= 0 : vNum >= 0))) {
                row[x] = at(u, v);
                break;
            }
            auto step = [&](int64_t& c, int64_t& t, int64_t num, bool up) {
                if (up)
                    while (pos ? denom * (c + 1) < num : denom * (c + 1) > num)
                        t = std::min<int64_t>(++c, 127);
                else
                    while (pos ? denom * c > num : denom * c < num) t = std::max<int64_t>(--c, 0);
            };
            step(uc, u, uNum, uUp);
            step(vc, v, vNum, vUp);
            row[x] = at(u, v);
        }
    }
}

TEST_F(SpanFixture, AgreesWithDirectProductsInAllVariants) {
    std::mt19937 rng(2024);
    auto in = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    Texture texture{};
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint8_t>((i * 37 + i / 128) % 251);
    for (int n = 0; n < 60; ++n) {
        TexturePlanes p;
        p.uNumPlane = {in(-20000, 20000), in(-20000, 20000), in(-3000000, 3000000)};
        p.vNumPlane = {in(-20000, 20000), in(-20000, 20000), in(-3000000, 3000000)};
        p.denomPlane = {in(-300, 300), in(-300, 300), in(-60000, 60000)};
        p.uTrendSlope = in(-50, 50);
        p.uTrendBase = in(-2000, 2000);
        p.vTrendSlope = in(-50, 50);
        p.vTrendBase = in(-2000, 2000);
        ClipWindow clip;
        clip.clipXMin = in(0, 40);
        clip.clipXMax = in(280, 319);
        EdgeTables edges;
        edges.spanTop = in(0, 100);
        edges.spanBottom = in(100, 199);
        for (std::size_t r = 0; r < kEdgeRows; ++r) {
            edges.leftEdge[r] = in(-30, 200);
            edges.rightEdge[r] = in(100, 350);
        }
        BackBuffer expected{};
        referenceFill(edges, clip, expected, texture, p);
        BackBuffer actual{};
        SceneObject object;
        object.texels = texture.data();
        fillTextureSpans(edges, clip, actual, object, p);
        ASSERT_EQ(actual, expected) << "case " << n;
    }
}

// Geometry far outside the scene: extreme screen coordinates, NaN, infinite and huge matrices.
// Every call finishes and writes only inside the window.
TEST_F(SpanFixture, HostileGeometryStaysInsideTheWindow) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<int32_t>> xs = {
        {lo, hi, hi, lo, lo}, {lo, hi, 0, lo}, {0, 319, 319, 0, 0}, {160, hi, lo, 160}};
    const std::vector<std::vector<int32_t>> ys = {{lo, lo, hi, hi, lo},
                                                  {lo, 5, hi, lo},
                                                  {-100000, 0, 300000, 199, -100000},
                                                  {lo, hi, hi, lo}};
    const std::vector<Mat3> matrices = {
        Mat3{{nan, nan, nan, nan, nan, nan, nan, nan, nan}},
        Mat3{{inf, -inf, 1, 0, inf, 2, 3, 4, 5}},
        Mat3{{1e30f, 0, 0, 0, 1e30f, 0, 0, 0, -1e30f}},
        Mat3{{-140, -140, 140, -140, 140, 140, 490, 490, 490}},
        Mat3{{1, 2, 3, 2, 4, 6, 1, 1, 1}}, // singular: edge-on
    };
    render.clip = ClipWindow{5, 300, 3, 190};
    const Texture u = textureOfU();
    SceneObject object;
    object.texels = u.data();
    Mat3 inverse;
    invert3x3(frontTexCoords, inverse);
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (const Mat3& m : matrices) {
            frame->fill(kBlank);
            const auto count = static_cast<uint8_t>(xs[i].size() - 1);
            drawTexturedPolygon(render, *frame, xs[i].data(), ys[i].data(), count, object, inverse,
                                m);
            drawTexturedPolygon(render, *frame, xs[i].data(), ys[i].data(), count, object, m, m);
            for (int y = 0; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x)
                    if (x < 5 || x > 300 || y < 3 || y > 190) {
                        ASSERT_EQ(pixel(x, y), kBlank);
                    }
        }
    // A texture size the 128-byte rows cannot hold draws nothing.
    object.texWidth = 129;
    frame->fill(kBlank);
    drawTexturedPolygon(render, *frame, xs[2].data(), ys[2].data(), 4, object, inverse,
                        matrices[3]);
    EXPECT_TRUE(std::all_of(frame->begin(), frame->end(), [](uint8_t p) { return p == kBlank; }));
}

// A window reaching past the frame is cut to it: the same pixels as the frame's own window.
TEST_F(SpanFixture, WindowBeyondTheFrameIsCutToIt) {
    const std::vector<int32_t> x{-400, -400, 700, 700, -400}, y{-300, 500, 500, -300, -300};
    const Texture u = textureOfU();
    SceneObject object;
    object.texels = u.data();
    Mat3 inverse;
    invert3x3(frontTexCoords, inverse);
    const Mat3 vertices{{-140, -140, 140, -140, 140, 140, 490, 490, 490}};
    drawTexturedPolygon(render, *frame, x.data(), y.data(), 4, object, inverse, vertices);
    const BackBuffer inFrame = *frame;
    frame->fill(kBlank);
    render.clip = ClipWindow{-1000, 1000, -50, 400};
    drawTexturedPolygon(render, *frame, x.data(), y.data(), 4, object, inverse, vertices);
    EXPECT_TRUE(*frame == inFrame);
    EXPECT_NE(pixel(0, 0), kBlank);
    EXPECT_NE(pixel(319, 199), kBlank);
}

} // namespace
