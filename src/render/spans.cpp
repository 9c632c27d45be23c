// Texture span filling: one division per row, then texel stepping with additions and
// comparisons alone.
#include "render/spans.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__) && !defined(TEXSPIN_NO_SIMD)
#include <emmintrin.h>
#endif

#include "math/floor_div.h"
#include "render/int32_wrap.h"
#include "render/planes.h"
#if defined(TEXSPIN_I486_ROWS)
#include "render/row_stepper.h"
#endif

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

// The fast row: the same pixels as fillPixels wherever nothing of the row leaves 32 bits.
//
// There the arithmetic is exact and the row reads as mathematics. Turn the signs so that
// denom is positive. Along the row num and denom are linear in the pixel, so each ratio
// r = num / denom is monotonic. A counter that steps up goes at each pixel to the smallest
// value, not below its last one, with denom * (value + 1) >= num, that is to
// max(last, ceil(r) - 1), and stops at the texture's last texel; one that steps down goes to
// min(last, floor(r)). With r monotonic the running maximum or minimum is decided by the
// current pixel alone, so at pixel t
//
//     up:   min(size - 1, max(start, ceil(r(t)) - 1))
//     down: min(start, floor(r(t)))    (r > 0 until the row's stop, so this is >= 0)
//
// with start the clamped quotient at the first pixel. (Where r falls, an up counter stays at
// start: ceil(r(0)) - 1 never exceeds it. Where r rises, a down counter stays at start.)
// Every pixel is then independent of the one before, and four go at a time. The ceil or floor
// comes from a float quotient wherever that is far enough from a whole number to decide it,
// and from an exact division at the few pixels where it is not.
//
// The pixel where the stepping loop stops (denom reaching zero, or a falling counter's ratio
// reaching zero) is found beforehand; the pixels before it are filled as above, and the
// stop pixel takes the texel before it. A row that leaves 32 bits goes to fillPixels.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

bool inInt32(int64_t v) {
    return v >= -kInt32Max && v <= kInt32Max;
}

// The first pixel t >= 1 with value - t * perX <= 0, or none (n + 1) within 1..n.
int64_t firstNotPositive(int64_t value, int64_t perX, int64_t n) {
    if (value - perX <= 0) return 1;
    if (value - perX * n > 0) return n + 1; // linear: positive at both ends, so all along
    return (value + perX - 1) / perX;       // falling, so perX > 0: ceil(value / perX)
}

// The counter at one pixel, exactly: up, min(size - 1, max(start, ceil(r) - 1)); down,
// min(start, floor(r)); r = num / denom with denom > 0.
template <bool Up> int32_t exactCounter(int64_t num, int64_t denom, int32_t start, int32_t size) {
    if constexpr (Up) {
        const int64_t c = -floorDiv(-num, denom) - 1;
        return static_cast<int32_t>(std::min<int64_t>(size - 1, std::max<int64_t>(start, c)));
    } else {
        return static_cast<int32_t>(std::min<int64_t>(start, floorDiv(num, denom)));
    }
}

// The texel offset of pixel t, exactly.
template <bool UUp, bool VUp>
int32_t exactOffset(int64_t t, const int32_t* num0, const int32_t* perX, int32_t denom0,
                    int32_t denomPerX, const RowStart& s, const SceneObject& o) {
    const int64_t denom = denom0 - int64_t{denomPerX} * t;
    const int32_t u = exactCounter<UUp>(num0[0] - int64_t{perX[0]} * t, denom, s.u, o.texWidth);
    const int32_t v = exactCounter<VUp>(num0[1] - int64_t{perX[1]} * t, denom, s.v, o.texHeight);
    return v * kTextureSize + u;
}

// The texels of pixels 1..count from float quotients where they decide. A quotient
// q of num / denom, formed from exact 32-bit values, lies within 4 * 2^-24 * |r| of r: for
// |r| up to size + 2.5 under 3.2e-5. There, unless q comes within kNearWhole of a whole
// number, floor(q) is floor(r), r is no whole number and ceil(r) - 1 is floor(r) as well, and
// the clamps to start and to the border can be taken on q itself. Further out the clamps
// decide alone: q and r lie on the same side of -2 and of size + 2, beyond start and the
// border. A pixel whose q comes near a whole number is done by exactOffset instead.
constexpr float kNearWhole = 1.0f / 8192.0f;

template <bool Up> float clampedQuotient(float q, float start, float top) {
    if constexpr (Up) {
        q = q > start ? q : start;
        return q < top ? q : top;
    } else {
        return q < start ? q : start;
    }
}

// What the four-lane pass takes from the polygon's planes, made once per polygon for each
// sign of denom: perX of u, v and denom times 1, 2, 3, 4 (lanes) and times 4 (step).
struct LaneSteps {
    alignas(16) std::array<std::array<int32_t, 4>, 3> lanes;
    alignas(16) std::array<std::array<int32_t, 4>, 3> step;
};

LaneSteps laneSteps(const TexturePlanes& p, int32_t sign) {
    LaneSteps l;
    const int32_t perX[3] = {p.uNumPlane.perX, p.vNumPlane.perX, p.denomPlane.perX};
    for (std::size_t k = 0; k < 3; ++k) {
        const int32_t x = wrapMul(perX[k], sign);
        l.lanes[k] = {x, wrapMul(x, 2), wrapMul(x, 3), wrapMul(x, 4)};
        l.step[k].fill(wrapMul(x, 4));
    }
    return l;
}

#if defined(__SSE2__) && !defined(TEXSPIN_NO_SIMD)
// Four pixels at a time. Lanes past count compute whatever they compute (vector arithmetic
// wraps, float division by zero gives infinities and conversions out of range a fixed value,
// all defined); their offsets land in the spare room of out and their near flags are masked
// off.
template <bool UUp, bool VUp>
void quickPixels(uint8_t* out, int32_t count, const int32_t* num0, const int32_t* perX,
                 int32_t denom0, int32_t denomPerX, const RowStart& s, const SceneObject& o,
                 const LaneSteps& steps) {
    const uint8_t* const texels = o.texels; // held here: the stores below may alias anything
    auto load = [](const std::array<int32_t, 4>& v) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(v.data()));
    };
    __m128i uNum = _mm_sub_epi32(_mm_set1_epi32(num0[0]), load(steps.lanes[0]));
    __m128i vNum = _mm_sub_epi32(_mm_set1_epi32(num0[1]), load(steps.lanes[1]));
    __m128i denom = _mm_sub_epi32(_mm_set1_epi32(denom0), load(steps.lanes[2]));
    const __m128i uStep = load(steps.step[0]), vStep = load(steps.step[1]);
    const __m128i wStep = load(steps.step[2]);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 nearSquare = _mm_set1_ps(kNearWhole * kNearWhole);
    const __m128 uStart = _mm_set1_ps(static_cast<float>(s.u)),
                 vStart = _mm_set1_ps(static_cast<float>(s.v));
    const __m128 uTop = _mm_set1_ps(static_cast<float>(o.texWidth - 1));
    const __m128 vTop = _mm_set1_ps(static_cast<float>(o.texHeight - 1));
    // The smaller squared distance of the two quotients from the whole numbers nearest them
    // (rounded to nearest, as floats round). Beyond 32 bits the conversion gives -2^31, far
    // from the quotient: such a quotient lies far beyond the clamps, which decide alone.
    auto nearness = [&](__m128 qu, __m128 qv) {
        const __m128 du = _mm_sub_ps(_mm_cvtepi32_ps(_mm_cvtps_epi32(qu)), qu);
        const __m128 dv = _mm_sub_ps(_mm_cvtepi32_ps(_mm_cvtps_epi32(qv)), qv);
        return _mm_min_ps(_mm_mul_ps(du, du), _mm_mul_ps(dv, dv));
    };
    auto clamp = [](__m128 q, __m128 start, __m128 top, bool up) {
        return up ? _mm_min_ps(_mm_max_ps(q, start), top) : _mm_min_ps(q, start);
    };
    // One block of four: the offsets, and the nearness of its quotients.
    auto block = [&](int32_t* offsets) { // offsets: 16-byte aligned
        const __m128 inv = _mm_div_ps(one, _mm_cvtepi32_ps(denom));
        const __m128 qu = _mm_mul_ps(_mm_cvtepi32_ps(uNum), inv);
        const __m128 qv = _mm_mul_ps(_mm_cvtepi32_ps(vNum), inv);
        const __m128i u = _mm_cvttps_epi32(clamp(qu, uStart, uTop, UUp));
        const __m128i v = _mm_cvttps_epi32(clamp(qv, vStart, vTop, VUp));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets),
                        _mm_add_epi32(_mm_slli_epi32(v, 7), u));
        uNum = _mm_sub_epi32(uNum, uStep);
        vNum = _mm_sub_epi32(vNum, vStep);
        denom = _mm_sub_epi32(denom, wStep);
        return nearness(qu, qv);
    };
    // The pixels t + 1.. of a block whose lanes are set in near, exactly.
    auto exactly = [&](int32_t t, int near) {
        for (int32_t k = 0; near != 0; ++k, near >>= 1)
            if (near & 1)
                out[t + k] =
                    texels[exactOffset<UUp, VUp>(t + k + 1, num0, perX, denom0, denomPerX, s, o)];
    };
    alignas(16) std::array<int32_t, 4> offsets;
    int32_t t = 0;
#pragma GCC unroll 2
    for (; t + 4 <= count; t += 4) {
        const int near = _mm_movemask_ps(_mm_cmplt_ps(block(offsets.data()), nearSquare));
        // The four offsets (below 2^14) as 16-bit quarters of one word.
        const __m128i packed = _mm_packs_epi32(
            _mm_load_si128(reinterpret_cast<const __m128i*>(offsets.data())), _mm_setzero_si128());
        uint64_t quarters;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&quarters), packed);
        out[t] = texels[quarters & 0xFFFF];
        out[t + 1] = texels[(quarters >> 16) & 0xFFFF];
        out[t + 2] = texels[(quarters >> 32) & 0xFFFF];
        out[t + 3] = texels[quarters >> 48];
        if (near != 0) [[unlikely]]
            exactly(t, near);
    }
    if (t < count) { // the last few pixels
        const int near = _mm_movemask_ps(_mm_cmplt_ps(block(offsets.data()), nearSquare)) &
                         ((1 << (count - t)) - 1);
        for (int32_t k = 0; t + k < count; ++k)
            out[t + k] = texels[offsets[static_cast<std::size_t>(k)]];
        if (near != 0) exactly(t, near);
    }
}
#else
constexpr float kRoundingBias = 12582912.0f; // 1.5 * 2^23: q + bias - bias rounds q to whole

// Whether q lies within kNearWhole of a whole number (|q| < 2^22).
inline int32_t nearWhole(float q) {
    const float whole = (q + kRoundingBias) - kRoundingBias;
    const float d = q - whole;
    return d * d < kNearWhole * kNearWhole;
}

template <bool UUp, bool VUp>
void quickPixels(uint8_t* out, int32_t count, const int32_t* num0, const int32_t* perX,
                 int32_t denom0, int32_t denomPerX, const RowStart& s, const SceneObject& o,
                 const LaneSteps&) {
    const uint8_t* const texels = o.texels;
    const float uHi = static_cast<float>(o.texWidth) + 2.5f;
    const float vHi = static_cast<float>(o.texHeight) + 2.5f;
    const float uStart = static_cast<float>(s.u), vStart = static_cast<float>(s.v);
    const float uTop = static_cast<float>(o.texWidth - 1);
    const float vTop = static_cast<float>(o.texHeight - 1);
    for (int32_t t = 1; t <= count; ++t) {
        const int64_t denom = denom0 - int64_t{denomPerX} * t;
        const float inv = 1.0f / static_cast<float>(denom);
        const float qu =
            std::clamp(static_cast<float>(num0[0] - int64_t{perX[0]} * t) * inv, -2.5f, uHi);
        const float qv =
            std::clamp(static_cast<float>(num0[1] - int64_t{perX[1]} * t) * inv, -2.5f, vHi);
        if (nearWhole(qu) || nearWhole(qv)) {
            out[t - 1] = texels[exactOffset<UUp, VUp>(t, num0, perX, denom0, denomPerX, s, o)];
            continue;
        }
        const auto u = static_cast<int32_t>(clampedQuotient<UUp>(qu, uStart, uTop));
        const auto v = static_cast<int32_t>(clampedQuotient<VUp>(qv, vStart, vTop));
        out[t - 1] = texels[v * kTextureSize + u];
    }
}
#endif

// The row with denom turned positive (every sign turned where it starts negative), in 64 bits,
// and its pixels after L.
struct TurnedRow {
    int64_t n;
    int64_t uNum, vNum, denom;
    int64_t xu, xv, xw;
};

TurnedRow turnedRow(const RowStart& s, const TexturePlanes& p) {
    const int64_t sign = s.denom > 0 ? 1 : -1;
    return TurnedRow{int64_t{s.last} - s.x,   sign * s.uNum,           sign * s.vNum,
                     sign * s.denom,          sign * p.uNumPlane.perX, sign * p.vNumPlane.perX,
                     sign * p.denomPlane.perX};
}

// The pixels the stepping loop fills before its stop (denom reaching zero, or a falling
// counter's ratio reaching zero), for a row whose values stay within 32 bits.
int32_t pixelsBeforeStop(const TurnedRow& r, bool uUp, bool vUp) {
    int64_t stop = firstNotPositive(r.denom, r.xw, r.n);
    if (!uUp) stop = std::min(stop, firstNotPositive(r.uNum, r.xu, r.n));
    if (!vUp) stop = std::min(stop, firstNotPositive(r.vNum, r.xv, r.n));
    return static_cast<int32_t>(std::min(stop - 1, r.n));
}

// The stop pixel, if the row has one, takes the texel before it.
void fillStopPixel(uint8_t* row, const RowStart& s, int32_t count, int64_t n) {
    uint8_t* const first = row + s.x + 1;
    if (count < n) first[count] = count > 0 ? first[count - 1] : row[s.x];
}

#if defined(TEXSPIN_I486_ROWS)
// The stepping loop by the i486 row stepper, for a row whose values all stay within 30 bits
// (nums, denom times the texture's size, the perX values): then no sum or difference the
// stepper forms, a product less a num included, leaves 32 bits, and the loop's own 32-bit
// values never wrap. Returns false, writing nothing, for any other row.
bool fillRowI486(uint8_t* row, const RowStart& s, const TexturePlanes& p, const SceneObject& o,
                 bool uUp, bool vUp) {
    const TurnedRow r = turnedRow(s, p);
    constexpr int64_t kLimit = int64_t{1} << 30;
    const auto within = [](int64_t v) { return v > -kLimit && v < kLimit; };
    const int64_t denomEnd = r.denom - r.xw * r.n;
    if (!within(r.uNum) || !within(r.vNum) || !within(r.uNum - r.xu * r.n) ||
        !within(r.vNum - r.xv * r.n) ||
        !within(std::max(r.denom, std::abs(denomEnd)) * kTextureSize) ||
        !within(r.xw * kTextureSize) || !within(r.xu) || !within(r.xv))
        return false;
    const int32_t count = pixelsBeforeStop(r, uUp, vUp);
    if (count > 0) {
        // factor: counter + 1 stepping up, the counter stepping down
        const int64_t uFactor = uUp ? s.u + 1 : s.u, vFactor = vUp ? s.v + 1 : s.v;
        const auto i32 = [](int64_t v) { return static_cast<int32_t>(v); };
        const SteppedRow stepped{row + s.x + 1,
                                 count,
                                 o.texels + s.v * kTextureSize + s.u,
                                 i32(r.denom),
                                 i32(r.xw),
                                 i32(r.denom * uFactor - r.uNum),
                                 i32(r.xw * uFactor - r.xu),
                                 uUp ? o.texWidth - 1 - s.u : s.u,
                                 i32(r.denom * vFactor - r.vNum),
                                 i32(r.xw * vFactor - r.xv),
                                 vUp ? o.texHeight - 1 - s.v : s.v};
        // An up counter whose num stays within size * denom (linear along the row, so at
        // both ends) never has a step due at the border: its room need not be tested.
        const auto mode = [&](bool up, int64_t num, int64_t perX, int32_t size) {
            const auto holds = [&](int64_t t) {
                return num - perX * t <= size * (r.denom - r.xw * t);
            };
            return !up ? 0 : holds(1) && holds(count) ? 2 : 1;
        };
        using Stepper = void (*)(const SteppedRow*);
        static constexpr Stepper steppers[3][3] = {
            {texspinStepRowDownDown, texspinStepRowDownUp, texspinStepRowDownUpFree},
            {texspinStepRowUpDown, texspinStepRowUpUp, texspinStepRowUpUpFree},
            {texspinStepRowUpFreeDown, texspinStepRowUpFreeUp, texspinStepRowUpFreeUpFree}};
        steppers[mode(uUp, r.uNum, r.xu, o.texWidth)][mode(vUp, r.vNum, r.xv, o.texHeight)](
            &stepped);
    }
    fillStopPixel(row, s, count, r.n);
    return true;
}
#endif

// Fills pixels L + 1..R like fillPixels and returns true, or returns false, writing
// nothing, when the row needs the stepping loop.
bool fillRowFast(uint8_t* row, const RowStart& s, const TexturePlanes& p, const SceneObject& o,
                 bool uUp, bool vUp, const std::array<LaneSteps, 2>& steps) {
#if defined(TEXSPIN_I486_ROWS)
    // The DOS build's one choice: its rows go to the i486 row stepper.
    return fillRowI486(row, s, p, o, uUp, vUp);
#endif
    // The float reasoning needs every float operation rounded to float, as SSE does; where
    // the compiler evaluates floats more precisely (x87), the stepping loop does the row.
    if constexpr (FLT_EVAL_METHOD != 0) return false;
    const TurnedRow r = turnedRow(s, p);
    const int64_t n = r.n;
    // Every value the stepping loop forms along the row stays within 32 bits: the three planes,
    // and denom and its perX times at most the texture's size.
    const int64_t denomEnd = r.denom - r.xw * n;
    if (!inInt32(r.uNum) || !inInt32(r.vNum) || !inInt32(r.uNum - r.xu * n) ||
        !inInt32(r.vNum - r.xv * n) || !inInt32(denomEnd) ||
        !inInt32(std::max(r.denom, std::abs(denomEnd)) * kTextureSize) ||
        !inInt32(r.xw * kTextureSize) || !inInt32(r.xu) || !inInt32(r.xv))
        return false;

    const int32_t count = pixelsBeforeStop(r, uUp, vUp); // pixels filled normally
    const auto num32 = [](int64_t v) { return static_cast<int32_t>(v); };
    const int32_t nums[2] = {num32(r.uNum), num32(r.vNum)}, perXs[2] = {num32(r.xu), num32(r.xv)};
    uint8_t* const first = row + s.x + 1; // pixel t is first[t - 1]
    using Quick = void (*)(uint8_t*, int32_t, const int32_t*, const int32_t*, int32_t, int32_t,
                           const RowStart&, const SceneObject&, const LaneSteps&);
    static constexpr Quick quick[4] = {quickPixels<false, false>, quickPixels<false, true>,
                                       quickPixels<true, false>, quickPixels<true, true>};
    quick[(uUp ? 2 : 0) + (vUp ? 1 : 0)](first, count, nums, perXs, num32(r.denom), num32(r.xw), s,
                                         o, steps[s.denom > 0 ? 1 : 0]);
    fillStopPixel(row, s, count, n);
    return true;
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

// steps: for the fast path, the polygon's lane steps for each sign of denom; none for the
// stepping loop alone.
void fillRow(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
             const SceneObject& object, const TexturePlanes& planes, const RowValues& rv, int32_t y,
             const std::array<LaneSteps, 2>* steps) {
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
    const bool uUp = rv.uTrend > 0, vUp = rv.vTrend > 0;
    if (steps && fillRowFast(row, s, planes, object, uUp, vUp, *steps)) return;
    selectPixelLoop(s.denom > 0, uUp, vUp)(row, s, planes, object);
}

} // namespace

bool textureUsable(const SceneObject& object) {
    return object.texels != nullptr && object.texWidth >= 1 && object.texWidth <= kTextureSize &&
           object.texHeight >= 1 && object.texHeight <= kTextureSize;
}

namespace {

void fillSpans(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
               const SceneObject& object, const TexturePlanes& planes, bool fast) {
    if (!textureUsable(object)) return;
    // Rows and columns the window may draw in, within the tables and the frame.
    const ClipWindow c = clipWithinFrame(clip);
    const int32_t first = std::max(edges.spanTop, c.clipYMin);
    const int32_t last = std::min(edges.spanBottom, c.clipYMax);
    if (first > last) return;

    const std::array<LaneSteps, 2> steps = {laneSteps(planes, -1), laneSteps(planes, 1)};
    RowValues rv = rowValuesAt(planes, first);
    for (int32_t y = first; y <= last; ++y) {
        fillRow(edges, c, backBuffer, object, planes, rv, y, fast ? &steps : nullptr);
        advanceRow(rv, planes); // also after a skipped row
    }
}

} // namespace

void fillTextureSpans(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
                      const SceneObject& object, const TexturePlanes& planes) {
    fillSpans(edges, clip, backBuffer, object, planes, true);
}

void fillTextureSpansStepping(EdgeTables& edges, const ClipWindow& clip, BackBuffer& backBuffer,
                              const SceneObject& object, const TexturePlanes& planes) {
    fillSpans(edges, clip, backBuffer, object, planes, false);
}
