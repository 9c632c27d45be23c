// The fast paths and the stepping loops on the same input must give the same pixels, the
// same edge tables and the same orientation: any planes, spans and texture sizes into the
// span fill, any polygon and matrices into drawTexturedPolygon, any angles into drawScene.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/scene.h"
#include "render/int32_wrap.h"
#include "render/renderer.h"
#include "render/spans.h"

namespace {

// Mostly values of the scene's size, sometimes near the edges of 32 bits, sometimes any.
int32_t fuzzValue(FuzzedDataProvider& in, int32_t scale) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.ConsumeIntegralInRange<int32_t>(-scale, scale);
    case 1:
        return in.ConsumeIntegral<int32_t>();
    case 2: // near a power of two
        // Unsigned arithmetic lets both ends wrap: shift 31 with 0 gives INT32_MIN, shift 31 with
        // -3 gives 2147483645, shift 0 with -3 gives -2.
        return static_cast<int32_t>(
            (uint32_t{1} << in.ConsumeIntegralInRange<int>(0, 31)) +
            static_cast<uint32_t>(in.ConsumeIntegralInRange<int32_t>(-3, 3)));
    default:
        return in.ConsumeIntegralInRange<int32_t>(-8, 8);
    }
}

PlaneCoefs fuzzPlane(FuzzedDataProvider& in, int32_t scale) {
    // The product needs 64 bits: scale 16 gives a base range of 3200, but from 1 << 24 on, 200
    // times the scale passes INT32_MAX and is cut to it.
    const auto baseScale = static_cast<int32_t>(std::min<int64_t>(int64_t{scale} * 200, INT32_MAX));
    // Braces evaluate left to right, so the three values take their input bytes in a fixed order
    // with any compiler.
    return PlaneCoefs{fuzzValue(in, scale), fuzzValue(in, scale), fuzzValue(in, baseScale)};
}

Mat3 fuzzMatrix(FuzzedDataProvider& in) {
    Mat3 m;
    // An entry is either a fraction over a power of two, such as 3 / 8, which a float holds
    // exactly, or raw bits, so NaN and infinities come up too.
    for (float& v : m.m)
        v = in.ConsumeBool() ? static_cast<float>(in.ConsumeIntegralInRange<int32_t>(-1024, 1024)) /
                                   static_cast<float>(1 << in.ConsumeIntegralInRange<int>(0, 8))
                             : std::bit_cast<float>(in.ConsumeIntegral<uint32_t>());
    return m;
}

ClipWindow fuzzClipWindow(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return ClipWindow{};
    ClipWindow c;
    // The limits are drawn independently, so the window may be empty (minimum above maximum) or
    // reach 5 pixels past the screen.
    c.clipXMin = in.ConsumeIntegralInRange<int32_t>(-5, kScreenWidth + 5);
    c.clipXMax = in.ConsumeIntegralInRange<int32_t>(-5, kScreenWidth + 5);
    c.clipYMin = in.ConsumeIntegralInRange<int32_t>(-5, kScreenHeight + 5);
    c.clipYMax = in.ConsumeIntegralInRange<int32_t>(-5, kScreenHeight + 5);
    return c;
}

// Compares bytes, not values: the same NaN on both sides passes, while 0.0 against -0.0 aborts.
void same(const void* a, const void* b, std::size_t n) {
    if (std::memcmp(a, b, n) != 0) std::abort();
}

} // namespace

// One input picks one of three depths: the span fill, one polygon, or two whole frames. Each path
// draws into a buffer and state of its own from equal starting values, and any difference found by
// same() ends the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const Texture texture = [] {
        Texture t;
        // Modulo 251, neighbouring texels differ by 37 and texels 128 apart by 229, so a read one
        // step off gives another value: texels 0, 1 and 128 are 0, 37 and 229.
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<uint8_t>((i * 37 + i / 128 * 11) % 251);
        return t;
    }();
    SceneObject object;
    object.texels = texture.data();
    if (in.ConsumeBool()) {
        object.texWidth = in.ConsumeIntegralInRange<int32_t>(1, 128);
        object.texHeight = in.ConsumeIntegralInRange<int32_t>(1, 128);
    }
    auto fastFrame = std::make_unique<BackBuffer>();
    auto steppedFrame = std::make_unique<BackBuffer>();
    // The equal fill makes a pixel that only one path writes stand out, unless it is written as
    // 0xEE itself.
    fastFrame->fill(0xEE);
    steppedFrame->fill(0xEE);

    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: { // the span fill alone: any planes and tables
        TexturePlanes p;
        const int32_t scale = 1 << in.ConsumeIntegralInRange<int>(4, 30);
        p.uNumPlane = fuzzPlane(in, scale);
        p.vNumPlane = fuzzPlane(in, scale);
        // The denominator's range may be up to 4096 times smaller than the numerators', and can
        // shrink to nothing: 16 >> 12 is 0.
        p.denomPlane = fuzzPlane(in, scale >> in.ConsumeIntegralInRange<int>(0, 12));
        if (in.ConsumeBool()) { // u a whole multiple of denom: exact ratios along the rows
            // The range runs a little past both ends of a texture 128 wide. With k = 3 a perX of 5
            // becomes 15, and u over denom stays 3 along the row; the products are unsigned
            // because large planes wrap.
            const int32_t k = in.ConsumeIntegralInRange<int32_t>(-3, 131);
            p.uNumPlane = PlaneCoefs{static_cast<int32_t>(static_cast<uint32_t>(p.denomPlane.perX) *
                                                          static_cast<uint32_t>(k)),
                                     static_cast<int32_t>(static_cast<uint32_t>(p.denomPlane.perY) *
                                                          static_cast<uint32_t>(k)),
                                     static_cast<int32_t>(static_cast<uint32_t>(p.denomPlane.base) *
                                                          static_cast<uint32_t>(k))};
        }
        p.uTrendSlope = fuzzValue(in, 64);
        p.uTrendBase = fuzzValue(in, 4096);
        p.vTrendSlope = fuzzValue(in, 64);
        p.vTrendBase = fuzzValue(in, 4096);
        EdgeTables edges;
        edges.spanTop = in.ConsumeIntegralInRange<int32_t>(-20, 220);
        edges.spanBottom = in.ConsumeIntegralInRange<int32_t>(-20, 220);
        // One position for each side plus up to 3 pixels of jitter in each row gives nearly
        // straight edges. Left may lie right of right, so empty spans are tried too.
        const int32_t left = in.ConsumeIntegralInRange<int32_t>(-400, 400);
        const int32_t right = in.ConsumeIntegralInRange<int32_t>(-400, 700);
        for (std::size_t r = 0; r < kEdgeRows; ++r) {
            edges.leftEdge[r] = left + in.ConsumeIntegralInRange<int32_t>(-3, 3);
            edges.rightEdge[r] = right + in.ConsumeIntegralInRange<int32_t>(-3, 3);
        }
        ClipWindow clip = fuzzClipWindow(in);
        // The span fill is called directly here, so the clamping has to be repeated. It only
        // narrows: a clipXMax of -5 stays -5 and leaves an empty window.
        clip.clipXMin = std::max(clip.clipXMin, 0); // as drawTexturedPolygon hands it on
        clip.clipXMax = std::min(clip.clipXMax, kScreenWidth - 1);
        clip.clipYMin = std::max(clip.clipYMin, 0);
        clip.clipYMax = std::min(clip.clipYMax, kEdgeRows - 1);
        // Each path gets its own copy, so nothing one of them stores in the tables can reach the
        // other, and the comparison below sees what each left behind.
        EdgeTables fastEdges = edges, steppedEdges = edges;
        fillTextureSpans(fastEdges, clip, *fastFrame, object, p);
        fillTextureSpansStepping(steppedEdges, clip, *steppedFrame, object, p);
        same(&fastEdges, &steppedEdges, sizeof(EdgeTables));
        break;
    }
    case 1: { // a screen polygon of up to 8 vertices and any matrices
        auto fast = std::make_unique<RenderState>(), stepped = std::make_unique<RenderState>();
        fast->clip = stepped->clip = fuzzClipWindow(in);
        const uint8_t count = in.ConsumeIntegralInRange<uint8_t>(0, 8);
        std::array<int32_t, 9> x{}, y{};
        for (int i = 0; i < 9; ++i) {
            // Moves the values towards the middle of the screen: -400..400 becomes -240..560. The
            // sum must wrap, since fuzzValue can return INT32_MAX.
            x[static_cast<std::size_t>(i)] = wrapAdd(fuzzValue(in, 400), 160);
            y[static_cast<std::size_t>(i)] = wrapAdd(fuzzValue(in, 300), 100);
        }
        // Closes the outline at index count, at most 8, the last of the nine entries. Otherwise
        // that entry keeps its arbitrary value and the polygon is drawn unclosed.
        if (in.ConsumeBool()) {
            x[count] = x[0];
            y[count] = y[0];
        }
        const Mat3 inverse = fuzzMatrix(in), vertices = fuzzMatrix(in);
        drawTexturedPolygon(*fast, *fastFrame, x.data(), y.data(), count, object, inverse,
                            vertices);
        drawTexturedPolygon(*stepped, *steppedFrame, x.data(), y.data(), count, object, inverse,
                            vertices, DrawPath::stepping);
        same(&fast->edges, &stepped->edges, sizeof(EdgeTables));
        break;
    }
    default: { // a frame of the scene at any angles, in range or not
        static const std::unique_ptr<AngleTables> tables = [] {
            auto t = std::make_unique<AngleTables>();
            buildAngleTables(*t);
            return t;
        }();
        // The orientation lives in the scene, so each path needs a scene of its own as well as its
        // own RenderState.
        auto fastScene = std::make_unique<Scene>(), steppedScene = std::make_unique<Scene>();
        initScene(*fastScene, texture.data());
        initScene(*steppedScene, texture.data());
        fastScene->object.texWidth = steppedScene->object.texWidth = object.texWidth;
        fastScene->object.texHeight = steppedScene->object.texHeight = object.texHeight;
        auto fast = std::make_unique<RenderState>(), stepped = std::make_unique<RenderState>();
        // Only sx ever leaves 0..360; sy and sz stay inside it.
        const bool inRange = in.ConsumeBool();
        for (int frame = 0; frame < 2; ++frame) { // the second frame reuses the spin tables
            const int32_t sx = inRange ? in.ConsumeIntegralInRange<int32_t>(0, 360)
                                       : in.ConsumeIntegralInRange<int32_t>(-5, 400);
            const int32_t sy = in.ConsumeIntegralInRange<int32_t>(0, 360);
            const int32_t sz = in.ConsumeIntegralInRange<int32_t>(0, 360);
            drawScene(*fastScene, *tables, *fast, *fastFrame, sx, sy, sz);
            drawScene(*steppedScene, *tables, *stepped, *steppedFrame, sx, sy, sz,
                      DrawPath::stepping);
            // Compared before resetOrientation is called, while both scenes still hold what this
            // frame computed.
            same(&fastScene->object.orientation, &steppedScene->object.orientation, sizeof(Mat3));
            resetOrientation(*fastScene);
            resetOrientation(*steppedScene);
        }
        break;
    }
    }
    // Reached from all three cases; the edge tables and orientations were compared inside them,
    // the pixels only here.
    same(fastFrame->data(), steppedFrame->data(), fastFrame->size());
    return 0;
}
