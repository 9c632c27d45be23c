// Arbitrary geometry through the renderer: vertex arrays and counts into clipAndProject,
// screen polygons and matrices (NaN and infinities included) into drawTexturedPolygon, and
// whole frames at any spin angles, and explore mode's affine filler and outline on the same
// polygons. Pixels may change only inside the clip window; every
// buffer is its own heap block of exact size, so AddressSanitizer sees any stray access.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/scene.h"
#include "explore/affine_spans.h"
#include "explore/explore_frame.h"
#include "render/renderer.h"

namespace {

constexpr uint8_t kSentinel = 0xFF; // never a texel value here

Mat3 fuzzMatrix(FuzzedDataProvider& in) {
    Mat3 m;
    for (float& v : m.m) {
        // Mostly small whole numbers, sometimes any bit pattern.
        if (in.ConsumeBool())
            v = static_cast<float>(in.ConsumeIntegralInRange<int32_t>(-1024, 1024));
        else
            v = std::bit_cast<float>(in.ConsumeIntegral<uint32_t>());
    }
    return m;
}

int32_t fuzzCoordinate(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1000, 1000)
                            : in.ConsumeIntegral<int32_t>();
}

ClipWindow fuzzClipWindow(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return ClipWindow{};
    ClipWindow c;
    c.clipXMin = in.ConsumeIntegralInRange<int32_t>(0, kScreenWidth - 1);
    c.clipXMax = in.ConsumeIntegralInRange<int32_t>(c.clipXMin, kScreenWidth - 1);
    c.clipYMin = in.ConsumeIntegralInRange<int32_t>(0, kScreenHeight - 1);
    c.clipYMax = in.ConsumeIntegralInRange<int32_t>(c.clipYMin, kScreenHeight - 1);
    return c;
}

// Compared a row segment at a time: the harness's own loops are instrumented too.
void checkOutsideUntouched(const BackBuffer& frame, const ClipWindow& clip) {
    static const std::array<uint8_t, kScreenWidth> untouched = [] {
        std::array<uint8_t, kScreenWidth> row;
        row.fill(kSentinel);
        return row;
    }();
    auto same = [&](int y, int x0, int x1) { // columns x0..x1 - 1 of row y
        return x1 <= x0 || std::memcmp(frame.data() + y * kScreenWidth + x0, untouched.data(),
                                       static_cast<std::size_t>(x1 - x0)) == 0;
    };
    for (int y = 0; y < kScreenHeight; ++y) {
        const bool rowInside = y >= clip.clipYMin && y <= clip.clipYMax;
        const bool ok = rowInside
                            ? same(y, 0, clip.clipXMin) && same(y, clip.clipXMax + 1, kScreenWidth)
                            : same(y, 0, kScreenWidth);
        if (!ok) std::abort();
    }
}

// Explore mode's affine filler on the same polygon: it writes only pixels the exact filler
// wrote, so only inside the clip window too; the outline may draw anywhere on its own frame.
void exploreToo(const RenderState& render, const int32_t* polyX, const int32_t* polyY,
                uint8_t count, const SceneObject& object, const Mat3& inverse,
                const Mat3& vertices) {
    if (count > 8) return;
    ProjectedPolygon poly;
    for (std::size_t i = 0; i <= count; ++i) {
        poly.polyX[i] = polyX[i];
        poly.polyY[i] = polyY[i];
    }
    poly.polyCount = count;
    auto maps = std::make_unique<TexelMaps>();
    auto affine = std::make_unique<BackBuffer>();
    affine->fill(kSentinel);
    TexturePlanes planes;
    if (mapFaceTexels(render.clip, poly, object, inverse, vertices, *maps, planes))
        fillAffineFace(*maps, planes, object, *affine);
    checkOutsideUntouched(*affine, render.clip);
    auto info = std::make_unique<ExploreFrameInfo>();
    info->faces[0].projected = true;
    info->faces[0].poly = poly;
    info->faces[0].cutEdge = count > 1 ? 0 : -1;
    drawOutline(*affine, *info, OverlayColours{});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);

    static const Texture pattern = [] {
        Texture t;
        for (std::size_t i = 0; i < t.size(); ++i) // texel values never equal kSentinel
            t[i] = static_cast<uint8_t>((i ^ (i >> 7)) & 0x7F);
        return t;
    }();
    auto texture = std::make_unique<Texture>(pattern);
    auto frame = std::make_unique<BackBuffer>();
    frame->fill(kSentinel);
    auto render = std::make_unique<RenderState>();
    render->clip = fuzzClipWindow(in);

    SceneObject object;
    object.texels = texture->data();
    if (in.ConsumeBool()) { // texture sizes the renderer must refuse or handle
        object.texWidth = in.ConsumeIntegralInRange<int32_t>(-2, 260);
        object.texHeight = in.ConsumeIntegralInRange<int32_t>(-2, 260);
    }

    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: { // clip and project any closed polygon, then draw it
        const uint8_t count = in.ConsumeIntegral<uint8_t>();
        const std::size_t n = std::size_t{count} + 1;
        std::vector<int32_t> x(n), y(n), z(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = fuzzCoordinate(in);
            y[i] = fuzzCoordinate(in);
            z[i] = fuzzCoordinate(in);
        }
        if (in.ConsumeBool()) { // as callers pass it: the last entry closes the outline
            x[count] = x[0];
            y[count] = y[0];
            z[count] = z[0];
        }
        const Mat3 inverse = fuzzMatrix(in);
        const Mat3 vertices = fuzzMatrix(in);
        if (clipAndProject(render->poly, x.data(), y.data(), z.data(), count) == 1) {
            if (render->poly.polyCount > 8) std::abort();
            drawTexturedPolygon(*render, *frame, render->poly.polyX.data(),
                                render->poly.polyY.data(), render->poly.polyCount, object, inverse,
                                vertices);
            exploreToo(*render, render->poly.polyX.data(), render->poly.polyY.data(),
                       render->poly.polyCount, object, inverse, vertices);
        }
        break;
    }
    case 1: { // any screen polygon of up to 8 vertices, any matrices
        const uint8_t count = in.ConsumeIntegralInRange<uint8_t>(0, 8);
        auto polyX = std::make_unique<int32_t[]>(9);
        auto polyY = std::make_unique<int32_t[]>(9);
        for (int i = 0; i < 9; ++i) {
            polyX[i] = fuzzCoordinate(in);
            polyY[i] = fuzzCoordinate(in);
        }
        const Mat3 inverse = fuzzMatrix(in);
        const Mat3 vertices = fuzzMatrix(in);
        drawTexturedPolygon(*render, *frame, polyX.get(), polyY.get(), count, object, inverse,
                            vertices);
        exploreToo(*render, polyX.get(), polyY.get(), count, object, inverse, vertices);
        break;
    }
    default: { // a whole frame of the scene at any angles
        static const std::unique_ptr<AngleTables> tables = [] {
            auto t = std::make_unique<AngleTables>();
            buildAngleTables(*t);
            return t;
        }();
        auto scene = std::make_unique<Scene>();
        initScene(*scene, texture->data());
        const int32_t sx = in.ConsumeIntegralInRange<int32_t>(0, 360);
        const int32_t sy = in.ConsumeIntegralInRange<int32_t>(0, 360);
        const int32_t sz = in.ConsumeIntegralInRange<int32_t>(0, 360);
        drawScene(*scene, *tables, *render, *frame, sx, sy, sz);
        break;
    }
    }
    checkOutsideUntouched(*frame, render->clip);
    return 0;
}
