// Texture span filling: one division per row, then texel stepping with additions and
// comparisons alone.
#include "render/spans.h"

#include <algorithm>
#include <cstddef>

#include "render/int32_wrap.h"
#include "render/planes.h"

namespace {

// One row's pixels from L + 1 to R. The sign of denom at the first pixel and the directions
// of the two texel counters are fixed for the row and select one of eight variants.
//
// A counter keeps, beside it, the running product of denom with (counter + 1) when it steps
// up or with the counter when it steps down, and the product of the plane's perX with the
// same factor: when denom drops by perX the first drops by the second, and when the counter
// moves the two move by denom and by perX. These equal the products formed directly.
//
// A counter stops stepping once it reaches the texture's border in its direction: it never
// turns back within a row, so the clamped coordinate would stay at the border anyway. That
// bounds the steps per row by the texture's size.
//
// The counters themselves live on only in the texel pointer, which a step of u moves by one
// texel and a step of v by one texture row; beside its products a counter keeps the steps it
// has left before the border. Everything the loop works on is a local, so the stores into
// the row force no reloads.
struct Counter {
    int32_t product; // denom * factor
    int32_t slope;   // denomPlane.perX * factor
    int32_t room;    // steps left before the texture's border
};

template <bool Up>
Counter startCounter(int32_t texel, int32_t size, int32_t denom, int32_t denomPerX) {
    const int32_t factor = Up ? texel + 1 : texel;
    return Counter{wrapMul(denom, factor), wrapMul(denomPerX, factor),
                   Up ? size - 1 - texel : texel};
}

template <bool Positive, bool Up> bool stepDue(int32_t product, int32_t num) {
    if constexpr (Up) return Positive ? product < num : product > num;
    return Positive ? product > num : product < num;
}

// Moves the counter until it matches num / denom again. Up: the smallest value, not below the
// current one, with denom * (value + 1) no longer short of num; down: the largest value, not
// above the current one, with denom * value no longer beyond num.
template <bool Positive, bool Up>
void stepCounter(Counter& c, const uint8_t*& texel, std::ptrdiff_t stride, int32_t num,
                 int32_t denom, int32_t denomPerX) {
    while (stepDue<Positive, Up>(c.product, num)) {
        if (c.room == 0) return;
        --c.room;
        if constexpr (Up) {
            texel += stride;
            c.product = wrapAdd(c.product, denom);
            c.slope = wrapAdd(c.slope, denomPerX);
        } else {
            texel -= stride;
            c.product = wrapSub(c.product, denom);
            c.slope = wrapSub(c.slope, denomPerX);
        }
    }
}

// num has reached zero or the opposite sign of the row's first denom: the ratio is at most 0.
template <bool Positive> bool ratioNotPositive(int32_t num) {
    return Positive ? num <= 0 : num >= 0;
}

struct RowStart {
    int32_t x, last; // first pixel L and last pixel R
    int32_t uNum, vNum, denom;
    int32_t u, v;
};

template <bool Positive, bool UUp, bool VUp>
void fillPixels(uint8_t* row, const RowStart& s, const TexturePlanes& p, const SceneObject& o) {
    const int32_t xu = p.uNumPlane.perX, xv = p.vNumPlane.perX, xw = p.denomPlane.perX;
    int32_t uNum = s.uNum, vNum = s.vNum, denom = s.denom;
    Counter u = startCounter<UUp>(s.u, o.texWidth, denom, xw);
    Counter v = startCounter<VUp>(s.v, o.texHeight, denom, xw);
    const uint8_t* texel = o.texels + s.v * kTextureSize + s.u;
    uint8_t* const end = row + s.last;
    for (uint8_t* pixel = row + s.x + 1; pixel <= end; ++pixel) {
        uNum = wrapSub(uNum, xu);
        vNum = wrapSub(vNum, xv);
        denom = wrapSub(denom, xw);
        u.product = wrapSub(u.product, u.slope);
        v.product = wrapSub(v.product, v.slope);

        // Stop tests: the pixel gets the previous texel and the row ends.
        const bool stop = (Positive ? denom <= 0 : denom >= 0) ||
                          (!UUp && ratioNotPositive<Positive>(uNum)) ||
                          (!VUp && ratioNotPositive<Positive>(vNum));
        if (stop) {
            *pixel = *texel;
            return;
        }
        stepCounter<Positive, UUp>(u, texel, 1, uNum, denom, xw);
        stepCounter<Positive, VUp>(v, texel, kTextureSize, vNum, denom, xw);
        *pixel = *texel;
    }
}

using PixelLoop = void (*)(uint8_t*, const RowStart&, const TexturePlanes&, const SceneObject&);

PixelLoop selectPixelLoop(bool positive, bool uUp, bool vUp) {
    static constexpr PixelLoop loops[8] = {
        fillPixels<false, false, false>, fillPixels<false, false, true>,
        fillPixels<false, true, false>,  fillPixels<false, true, true>,
        fillPixels<true, false, false>,  fillPixels<true, false, true>,
        fillPixels<true, true, false>,   fillPixels<true, true, true>};
    return loops[(positive ? 4 : 0) + (uUp ? 2 : 0) + (vUp ? 1 : 0)];
}

int32_t clampTexel(int32_t t, int32_t size) {
    return std::clamp(t, 0, size - 1);
}

void fillRow(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
             const SceneObject& object, const TexturePlanes& planes, const RowValues& rv,
             int32_t y) {
    const auto r = static_cast<std::size_t>(y);
    int32_t left = edges.leftEdge[r];
    int32_t right = edges.rightEdge[r];
    if (left > clip.clipXMax || right < clip.clipXMin) return;
    if (left < clip.clipXMin) left = edges.leftEdge[r] = clip.clipXMin;
    if (right > clip.clipXMax) right = edges.rightEdge[r] = clip.clipXMax;
    if (left > right) return; // empty: the outline runs the other way round

    // The planes at the first pixel, and the one pair of divisions of the row.
    const int32_t columns = 160 - left;
    RowStart s;
    s.x = left;
    s.last = right;
    s.uNum = wrapAdd(rv.uNumRow, wrapMul(planes.uNumPlane.perX, columns));
    s.vNum = wrapAdd(rv.vNumRow, wrapMul(planes.vNumPlane.perX, columns));
    s.denom = wrapAdd(rv.denomRow, wrapMul(planes.denomPlane.perX, columns));
    if (s.denom == 0) return;
    s.u = clampTexel(wrapDiv(s.uNum, s.denom), object.texWidth);
    s.v = clampTexel(wrapDiv(s.vNum, s.denom), object.texHeight);

    uint8_t* row = backBuffer.data() + r * kScreenWidth;
    row[left] = object.texels[s.v * kTextureSize + s.u];
    if (left == right) return;
    selectPixelLoop(s.denom > 0, rv.uTrend > 0, rv.vTrend > 0)(row, s, planes, object);
}

} // namespace

bool textureUsable(const SceneObject& object) {
    return object.texels != nullptr && object.texWidth >= 1 && object.texWidth <= kTextureSize &&
           object.texHeight >= 1 && object.texHeight <= kTextureSize;
}

void fillTextureSpansStepping(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
                              const SceneObject& object, const TexturePlanes& planes) {
    if (!textureUsable(object)) return;
    // Rows and columns the window may draw in, within the tables and the frame.
    ClipWindow c = clip;
    c.clipXMin = std::max(c.clipXMin, 0);
    c.clipXMax = std::min(c.clipXMax, kScreenWidth - 1);
    const int32_t first = std::max({edges.spanTop, c.clipYMin, 0});
    const int32_t last = std::min({edges.spanBottom, c.clipYMax, kEdgeRows - 1});
    if (first > last) return;

    RowValues rv = rowValuesAt(planes, first);
    for (int32_t y = first; y <= last; ++y) {
        fillRow(edges, c, backBuffer, object, planes, rv, y);
        advanceRow(rv, planes); // also after a skipped row
    }
}

void fillTextureSpans(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
                      const SceneObject& object, const TexturePlanes& planes) {
    fillTextureSpansStepping(edges, clip, backBuffer, object, planes);
}
