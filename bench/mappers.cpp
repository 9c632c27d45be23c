/*
 * Two per-pixel texture mappers, a plain byte copy and a pixel count, which all work on the same
 * clipped rows and spans. The two mappers share one row walker, which hands each non-empty span to
 * a lambda with the plane values at its left end; the lambda then divides at every pixel and steps
 * the values by one column. The copy and the count repeat the same clipping, so costs per pixel
 * can be compared.
 */
#include "mappers.h"

#include <algorithm>
#include <cstring>

#include "render/planes.h"

namespace {

struct Span {
    int32_t left, right;
};

// The row's span clipped to the frame, or left > right when there is nothing to fill.
Span clippedSpan(const EdgeTables& edges, int32_t y) {
    // No bounds check here: y must lie in 0..kEdgeRows - 1, which the callers ensure by clamping
    // their row range. A row wholly left of the frame, say with right edge -3, becomes 0..-3 and
    // so counts as empty.
    const auto r = static_cast<std::size_t>(y);
    return Span{std::max(edges.leftEdge[r], 0), std::min(edges.rightEdge[r], kScreenWidth - 1)};
}

int32_t clampTexel(int32_t t, int32_t size) {
    return std::clamp(t, 0, size - 1);
}

// Float to texel coordinate with the clamp done in float (NaN gives 0).
int32_t floatTexel(float q, int32_t size) {
    // A zero denom upstream gives infinity or NaN, so the clamp has to come before the cast, which
    // is undefined for values outside int32_t.
    q = q > 0.0f ? q : 0.0f;
    const float top = static_cast<float>(size - 1);
    q = q < top ? q : top;
    return static_cast<int32_t>(q);
}

template <typename PixelFn>
void forEachRow(EdgeTables& edges, BackBuffer& frame, const TexturePlanes& planes, PixelFn fn) {
    const int32_t first = std::max(edges.spanTop, 0);
    const int32_t last = std::min(edges.spanBottom, kEdgeRows - 1);
    if (first > last) return;
    RowValues rv = rowValuesAt(planes, first);
    for (int32_t y = first; y <= last; ++y) {
        const Span s = clippedSpan(edges, y);
        if (s.left <= s.right) {
            // Row values belong to column 160 and grow to the left: a span starting at 100 adds 60
            // times perX, and each pixel to the right takes one perX off again.
            const int32_t columns = 160 - s.left;
            const int32_t uNum = rv.uNumRow + planes.uNumPlane.perX * columns;
            const int32_t vNum = rv.vNumRow + planes.vNumPlane.perX * columns;
            const int32_t denom = rv.denomRow + planes.denomPlane.perX * columns;
            fn(frame.data() + y * kScreenWidth, s, uNum, vNum, denom);
        }
        // Runs for empty rows too, or the planes would fall behind y.
        advanceRow(rv, planes);
    }
}

} // namespace

void fillSpansFloatReciprocal(EdgeTables& edges, BackBuffer& frame, const SceneObject& object,
                              const TexturePlanes& planes) {
    const int32_t xu = planes.uNumPlane.perX, xv = planes.vNumPlane.perX,
                  xw = planes.denomPlane.perX;
    forEachRow(
        edges, frame, planes, [&](uint8_t* row, Span s, int32_t uNum, int32_t vNum, int32_t denom) {
            for (int32_t x = s.left; x <= s.right; ++x) {
                const float inv = 1.0f / static_cast<float>(denom);
                const int32_t u = floatTexel(static_cast<float>(uNum) * inv, object.texWidth);
                const int32_t v = floatTexel(static_cast<float>(vNum) * inv, object.texHeight);
                row[x] = object.texels[v * kTextureSize + u];
                uNum -= xu;
                vNum -= xv;
                denom -= xw;
            }
        });
}

void fillSpansIntegerDivision(EdgeTables& edges, BackBuffer& frame, const SceneObject& object,
                              const TexturePlanes& planes) {
    const int32_t xu = planes.uNumPlane.perX, xv = planes.vNumPlane.perX,
                  xw = planes.denomPlane.perX;
    forEachRow(edges, frame, planes,
               [&](uint8_t* row, Span s, int32_t uNum, int32_t vNum, int32_t denom) {
                   for (int32_t x = s.left; x <= s.right; ++x) {
                       // Ends this row only; its remaining pixels keep their old contents.
                       if (denom == 0) return;
                       const int32_t u = clampTexel(uNum / denom, object.texWidth);
                       const int32_t v = clampTexel(vNum / denom, object.texHeight);
                       row[x] = object.texels[v * kTextureSize + u];
                       uNum -= xu;
                       vNum -= xv;
                       denom -= xw;
                   }
               });
}

void copySpans(EdgeTables& edges, BackBuffer& frame, const SceneObject& object) {
    const int32_t first = std::max(edges.spanTop, 0);
    const int32_t last = std::min(edges.spanBottom, kEdgeRows - 1);
    for (int32_t y = first; y <= last; ++y) {
        const Span s = clippedSpan(edges, y);
        // The source start repeats every 64 rows: row 70 starts at 6 * 128 = 768.
        if (s.left <= s.right)
            std::memcpy(frame.data() + y * kScreenWidth + s.left, object.texels + (y & 63) * 128,
                        static_cast<std::size_t>(s.right - s.left + 1));
    }
}

int64_t spanPixels(const EdgeTables& edges) {
    int64_t n = 0;
    for (int32_t y = std::max(edges.spanTop, 0); y <= std::min(edges.spanBottom, kEdgeRows - 1);
         ++y) {
        const Span s = clippedSpan(edges, y);
        // Both ends are inclusive, so a span 10..10 counts one pixel.
        if (s.left <= s.right) n += s.right - s.left + 1;
    }
    return n;
}
