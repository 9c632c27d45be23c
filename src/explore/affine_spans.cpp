// The affine filler of explore mode, beside the exact renderer and built from its stages.
#include "explore/affine_spans.h"

#include <algorithm>
#include <array>

#include "math/floor_div.h"
#include "render/edges.h"
#include "render/int32_wrap.h"
#include "render/planes.h"
#include "render/spans.h"

namespace {

__extension__ typedef __int128 Wide; // products of three 32-bit factors

// Textures of texels that hold their own column (u) or row (v).
struct Ramps {
    Texture u{};
    Texture v{};
    Ramps() {
        for (std::size_t row = 0; row < kTextureSize; ++row)
            for (std::size_t column = 0; column < kTextureSize; ++column) {
                u[row * kTextureSize + column] = static_cast<uint8_t>(column);
                v[row * kTextureSize + column] = static_cast<uint8_t>(row);
            }
    }
};

const Ramps& ramps() {
    static const Ramps made;
    return made;
}

// num / denom with denom made positive.
struct Ratio {
    int64_t num, denom;
};

Ratio ratio(int32_t num, int32_t denom) {
    return denom < 0 ? Ratio{-int64_t{num}, -int64_t{denom}} : Ratio{num, denom};
}

// One texel coordinate along a span of n + 1 pixels: its exact values at the ends, the ratio
// num / denom at the ends, and whether the exact filler steps it up or down along the row.
struct Axis {
    int32_t first, last;
    Ratio a, b;
    bool up;
    int32_t size;
};

// The coordinate at pixel t of 1..n - 1. With the two end denominators of one sign the
// ratio is interpolated exactly, a + (b - a) * t / n, and rounded as the exact filler rounds
// a ratio (up: ceil - 1, not below the first texel; down: floor, not above it); otherwise the
// end texels are interpolated and rounded to nearest.
int32_t coordinateAt(const Axis& x, int64_t t, int64_t n, bool sameSign) {
    int64_t c;
    if (sameSign) {
        const Wide num = Wide{x.a.num} * x.b.denom * (n - t) + Wide{x.b.num} * x.a.denom * t;
        const Wide den = Wide{x.a.denom} * x.b.denom * n;
        if (x.up) {
            const Wide ceilMinusOne = -floorDiv(-num, den) - 1;
            c = static_cast<int64_t>(std::clamp<Wide>(ceilMinusOne, x.first, x.size - 1));
        } else {
            c = static_cast<int64_t>(std::clamp<Wide>(floorDiv(num, den), 0, x.first));
        }
    } else {
        const int64_t span = int64_t{x.last} - x.first;
        c = x.first + (2 * span * t + (span >= 0 ? n : -n)) / (2 * n);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(c, 0, x.size - 1));
}

} // namespace

bool mapFaceTexels(const ClipWindow& clip, const ProjectedPolygon& poly, const SceneObject& object,
                   const Mat3& texCoordInverse, const Mat3& vertexMatrix, TexelMaps& maps,
                   TexturePlanes& planes) {
    maps.u.fill(kNoTexel);
    maps.v.fill(kNoTexel);
    // The clip window as far as it lies on the frame, as the renderer takes it.
    const ClipWindow c = clipWithinFrame(clip);
    if (c.clipXMin > c.clipXMax || c.clipYMin > c.clipYMax) return false;
    if (!textureUsable(object) || poly.polyCount > 8) return false;
    EdgeTables edges;
    if (!buildEdgeTables(edges, c, poly.polyX.data(), poly.polyY.data(), poly.polyCount))
        return false;
    planes = setupTexturePlanes(vertexMatrix, texCoordInverse);
    SceneObject ramp = object;
    ramp.texels = ramps().u.data();
    EdgeTables again = edges; // the filler clips the tables it is given
    fillTextureSpans(edges, c, maps.u, ramp, planes);
    ramp.texels = ramps().v.data();
    fillTextureSpans(again, c, maps.v, ramp, planes);
    return true;
}

void fillAffineFace(const TexelMaps& maps, const TexturePlanes& planes, const SceneObject& object,
                    BackBuffer& frame) {
    if (!textureUsable(object)) return;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * kScreenWidth;
        const uint8_t* u = maps.u.data() + base;
        const uint8_t* v = maps.v.data() + base;
        // The exact filler writes one unbroken run of each row.
        int32_t left = 0;
        while (left < kScreenWidth && u[left] == kNoTexel) ++left;
        if (left == kScreenWidth) continue;
        int32_t last = left;
        while (last + 1 < kScreenWidth && u[last + 1] != kNoTexel) ++last;

        uint8_t* row = frame.data() + base;
        auto texel = [&](int32_t tu, int32_t tv) {
            return object
                .texels[static_cast<std::size_t>(tv) * kTextureSize + static_cast<std::size_t>(tu)];
        };
        row[left] = texel(u[left], v[left]);
        if (last == left) continue;
        row[last] = texel(u[last], v[last]);

        const RowValues rv = rowValuesAt(planes, y);
        const int32_t columns = wrapSub(160, left);
        const int32_t n32 = last - left;
        const int32_t uNum = wrapAdd(rv.uNumRow, wrapMul(planes.uNumPlane.perX, columns));
        const int32_t vNum = wrapAdd(rv.vNumRow, wrapMul(planes.vNumPlane.perX, columns));
        const int32_t denom = wrapAdd(rv.denomRow, wrapMul(planes.denomPlane.perX, columns));
        const int32_t uEnd = wrapSub(uNum, wrapMul(planes.uNumPlane.perX, n32));
        const int32_t vEnd = wrapSub(vNum, wrapMul(planes.vNumPlane.perX, n32));
        const int32_t denomEnd = wrapSub(denom, wrapMul(planes.denomPlane.perX, n32));
        const bool sameSign = denom != 0 && denomEnd != 0 && (denom > 0) == (denomEnd > 0);
        const Axis au{u[left],       u[last],        ratio(uNum, denom), ratio(uEnd, denomEnd),
                      rv.uTrend > 0, object.texWidth};
        const Axis av{v[left],       v[last],         ratio(vNum, denom), ratio(vEnd, denomEnd),
                      rv.vTrend > 0, object.texHeight};
        const int64_t n = n32;
        for (int64_t t = 1; t < n; ++t)
            row[left + t] =
                texel(coordinateAt(au, t, n, sameSign), coordinateAt(av, t, n, sameSign));
    }
}
