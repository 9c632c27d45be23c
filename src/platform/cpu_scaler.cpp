#include "platform/cpu_scaler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/buffers.h"
#include "frame/streamed_rows.h"
#include "math/floor_div.h"

namespace {

// A row of count colours: a blended with b by weight / 256.
void blendRow(uint32_t* out, const uint32_t* a, const uint32_t* b, uint32_t weight, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(1 << (kWeightBits - 1));
    for (; x + 4 <= count; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        // Each byte times its weight fits 16 bits: at most 255 x 256 + 128 for the two together.
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)),
                          half),
            kWeightBits);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)),
                          half),
            kWeightBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < count; ++x) out[x] = blendColour(a[x], b[x], weight);
}

// The changes of a picture are written with plain stores: the display server has just read
// those pixels, and streaming them past the caches would only make the next frame's
// writes fetch them from memory again.
void copyRow(uint32_t* out, const uint32_t* from, int count) {
    std::memcpy(out, from, static_cast<std::size_t>(count) * sizeof *out);
}

// Columns from to last (of the picture) of a source row of the frame scaled across into out
// (the picture's first column).
void scaleRow(const CpuScaler& s, const uint8_t* row, const uint32_t* colours, uint32_t* out,
              int from, int last) {
    uint32_t rowColours[kScreenWidth];
    const int sourceLast = s.columns[static_cast<std::size_t>(last)].second;
    for (int x = s.columns[static_cast<std::size_t>(from)].first; x <= sourceLast; ++x)
        rowColours[x] = colours[row[x]];
    const uint16_t* first = s.columnFirst.data();
    for (int x = from; x <= last; ++x) out[x] = rowColours[first[x]];
    // Then the few blended columns: at most one between two source pixels scaling up.
    const auto end = s.blendedColumns.end();
    for (auto x = std::lower_bound(s.blendedColumns.begin(), end, from); x != end && *x <= last;
         ++x) {
        const AxisStep c = s.columns[*x];
        out[*x] = blendColour(out[*x], rowColours[c.second], c.weight);
    }
}

// The output row of the frame's row scaled across (with the bars), from the two kept; the one
// not holding keep makes way for it when it is not there. Made where the row's span says
// (its first and last column of the picture), or across the picture without them.
const uint32_t* scaledRow(CpuScaler& s, int row, int keep, const uint8_t* frame,
                          const uint32_t* colours, const int* spanFirst = nullptr,
                          const int* spanLast = nullptr) {
    const std::size_t width = static_cast<std::size_t>(s.width);
    for (int k = 0; k < 2; ++k)
        if (s.lineRow[k] == row) return s.lines.data() + k * width;
    const int slot = s.lineRow[0] == keep ? 1 : 0;
    uint32_t* out = s.lines.data() + slot * width;
    scaleRow(s, frame + static_cast<std::size_t>(row) * kScreenWidth, colours, out + s.layout.x,
             spanFirst ? spanFirst[row] : 0, spanLast ? spanLast[row] : s.layout.width - 1);
    s.lineRow[slot] = row;
    return out;
}

// The first and last columns where row differs from was, or kScreenWidth and -1 where none does.
void changedColumns(const uint8_t* row, const uint8_t* was, int& first, int& last) {
    first = kScreenWidth;
    last = -1;
#if defined(__SSE2__)
    static_assert(kScreenWidth % 16 == 0);
    auto differing = [&](int x) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(was + x));
        return static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFFu;
    };
    for (int x = 0; x < kScreenWidth; x += 16) {
        if (const unsigned bits = differing(x)) {
            first = x + std::countr_zero(bits);
            break;
        }
    }
    if (first == kScreenWidth) return;
    for (int x = kScreenWidth - 16; x >= first - first % 16; x -= 16) {
        if (const unsigned bits = differing(x)) {
            last = x + 31 - std::countl_zero(bits);
            return;
        }
    }
#else
    for (int x = 0; x < kScreenWidth; ++x)
        if (row[x] != was[x]) {
            first = std::min(first, x);
            last = x;
        }
#endif
}

void rememberDrawing(CpuScaler& s, const uint8_t* frame, const uint32_t* colours, uint32_t black,
                     const uint8_t* pixels, std::ptrdiff_t pitch) {
    s.drawn = true;
    s.drawnPixels = pixels;
    s.drawnPitch = pitch;
    s.drawnFrame.assign(frame, frame + kScreenWidth * kScreenHeight);
    std::copy(colours, colours + s.drawnColours.size(), s.drawnColours.begin());
    s.drawnBlack = black;
}

} // namespace

std::vector<AxisStep> axisSteps(int source, int target, int factor) {
    std::vector<AxisStep> steps(static_cast<std::size_t>(std::max(target, 0)));
    if (source <= 0 || target <= 0) return steps;
    for (int i = 0; i < target; ++i) {
        AxisStep& step = steps[static_cast<std::size_t>(i)];
        if (factor <= 0) {
            // The source line under the output line's centre; a centre right on the edge
            // between two takes the first, as graphics processors do.
            const int64_t line = ((int64_t{2} * i + 1) * source - 1) / (int64_t{2} * target);
            step.first = step.second = static_cast<uint16_t>(std::min<int64_t>(line, source - 1));
            continue;
        }
        // The centre of output line i in the scaled-up source, from the first line's centre,
        // in 1 / 256 of a line: ((2i + 1) scaled / target - 1) / 2.
        const int64_t scaled = int64_t{source} * factor;
        const int64_t at =
            floorDiv((((int64_t{2} * i + 1) * scaled - target) << kWeightBits) + target,
                     int64_t{2} * target);
        int64_t line = at >> kWeightBits;
        const auto weight = static_cast<uint16_t>(at & ((1 << kWeightBits) - 1));
        int64_t next = line + 1;
        if (line < 0) line = next = 0; // before the first line's centre: that line alone
        if (next >= scaled) next = scaled - 1;
        step.first = static_cast<uint16_t>(line / factor);
        step.second = static_cast<uint16_t>(next / factor);
        step.weight = step.first == step.second ? 0 : weight;
        if (step.weight == 0) step.second = step.first;
    }
    return steps;
}

void prepareCpuScaler(CpuScaler& s, Scaler kind, int pictureHeight, int width, int height) {
    if (s.scaler == kind && s.pictureHeight == pictureHeight && s.width == width &&
        s.height == height && !(width > 0 && height > 0 && s.columns.empty()))
        return;
    s = CpuScaler{};
    s.scaler = kind;
    s.pictureHeight = pictureHeight;
    if (width <= 0 || height <= 0) return;
    s.width = width;
    s.height = height;
    s.layout = layoutPicture(kind, pictureHeight, width, height);
    s.columns = axisSteps(kScreenWidth, s.layout.width, s.layout.factorX);
    s.rows = axisSteps(kScreenHeight, s.layout.height, s.layout.factorY);
    for (std::size_t x = 0; x < s.columns.size(); ++x) {
        s.columnFirst.push_back(s.columns[x].first);
        if (s.columns[x].weight != 0) s.blendedColumns.push_back(static_cast<uint16_t>(x));
    }
    s.lines.resize(3 * static_cast<std::size_t>(width));
    // Columns and their source columns go forward together, and a column shows its first
    // source column, or that and the next: the columns showing source columns lo..hi run from
    // the first whose second is lo or more to the last whose first is hi or less.
    s.spanFirst.assign(kScreenWidth, s.layout.width > 0 ? s.layout.width : 0);
    s.spanLast.assign(kScreenWidth, -1);
    for (std::size_t x = 0; x < s.columns.size(); ++x) {
        const auto column = static_cast<int32_t>(x);
        int32_t& first = s.spanFirst[s.columns[x].second];
        int32_t& last = s.spanLast[s.columns[x].first];
        first = std::min(first, column);
        last = std::max(last, column);
    }
    for (int x = kScreenWidth - 2; x >= 0; --x)
        s.spanFirst[x] = std::min(s.spanFirst[x], s.spanFirst[x + 1]);
    for (int x = 1; x < kScreenWidth; ++x)
        s.spanLast[x] = std::max(s.spanLast[x], s.spanLast[x - 1]);
    s.drawnFrame.reserve(kScreenWidth * kScreenHeight);
    s.rowSpanFirst.resize(s.rows.size());
    s.rowSpanCount.resize(s.rows.size());
}

void scalePicture(CpuScaler& s, const uint8_t* frame, const uint32_t* colours, uint32_t black,
                  uint8_t* pixels, std::ptrdiff_t pitch) {
    const PictureLayout& p = s.layout;
    s.lineRow[0] = s.lineRow[1] = -1; // the colours may have changed
    // The three rows made here (two scaled across, one blend of them) are whole output rows,
    // bars and all, each written out in one go.
    const std::size_t width = static_cast<std::size_t>(s.width);
    uint32_t* blended = s.lines.data() + 2 * width;
    if (!s.barsFilled || s.barColour != black) {
        std::fill(s.lines.begin(), s.lines.end(), black);
        s.barsFilled = true;
        s.barColour = black;
    }
    for (int y = 0; y < s.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(pixels + y * pitch);
        if (y < p.y || y >= p.y + p.height || p.width <= 0) {
            streamFill(out, black, s.width);
            continue;
        }
        const AxisStep step = s.rows[static_cast<std::size_t>(y - p.y)];
        const uint32_t* a = scaledRow(s, step.first, step.second, frame, colours);
        if (step.weight != 0) {
            const uint32_t* b = scaledRow(s, step.second, step.first, frame, colours);
            blendRow(blended + p.x, a + p.x, b + p.x, step.weight, p.width);
            a = blended;
        }
        streamRow(out, a, s.width);
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed pixels are all in memory before the window shows them
#endif
    rememberDrawing(s, frame, colours, black, pixels, pitch);
}

PixelArea scalePictureChanges(CpuScaler& s, const uint8_t* frame, const uint32_t* colours,
                              uint32_t black, uint8_t* pixels, std::ptrdiff_t pitch) {
    if (!s.drawn || pixels != s.drawnPixels || pitch != s.drawnPitch || black != s.drawnBlack ||
        !std::equal(s.drawnColours.begin(), s.drawnColours.end(), colours)) {
        scalePicture(s, frame, colours, black, pixels, pitch);
        return {0, 0, s.width, s.height};
    }
    const PictureLayout& p = s.layout;
    if (p.width <= 0 || p.height <= 0) return {}; // black all over, as it is
    int first[kScreenHeight], last[kScreenHeight];
    bool changed = false;
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
        changedColumns(frame + at, s.drawnFrame.data() + at, first[y], last[y]);
        changed = changed || first[y] <= last[y];
    }
    if (!changed) return {};
    // The output columns each output row writes again, and each source row's columns that
    // the rows showing it need.
    int rowFrom[kScreenHeight], rowLast[kScreenHeight];
    std::fill(std::begin(rowFrom), std::end(rowFrom), p.width);
    std::fill(std::begin(rowLast), std::end(rowLast), -1);
    int32_t* spanFirst = s.rowSpanFirst.data();
    int32_t* spanCount = s.rowSpanCount.data();
    for (int y = 0; y < p.height; ++y) {
        spanCount[y] = 0;
        const AxisStep step = s.rows[static_cast<std::size_t>(y)];
        int lo = first[step.first], hi = last[step.first];
        if (step.weight != 0) {
            lo = std::min(lo, first[step.second]);
            hi = std::max(hi, last[step.second]);
        }
        if (lo > hi) continue;
        const int from = s.spanFirst[static_cast<std::size_t>(lo)];
        const int to = s.spanLast[static_cast<std::size_t>(hi)];
        if (from > to) continue;
        spanFirst[y] = from;
        spanCount[y] = to - from + 1;
        rowFrom[step.first] = std::min(rowFrom[step.first], from);
        rowLast[step.first] = std::max(rowLast[step.first], to);
        rowFrom[step.second] = std::min(rowFrom[step.second], from);
        rowLast[step.second] = std::max(rowLast[step.second], to);
    }
    s.lineRow[0] = s.lineRow[1] = -1;
    auto outputAt = [&](int y) {
        return reinterpret_cast<uint32_t*>(pixels + (p.y + y) * pitch) + p.x + spanFirst[y];
    };
    int top = p.height, bottom = -1, left = p.width, right = -1;
    for (int y = 0; y < p.height; ++y) {
        const int count = spanCount[y];
        if (count == 0) continue;
        const int from = spanFirst[y];
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, from);
        right = std::max(right, from + count - 1);
        const AxisStep step = s.rows[static_cast<std::size_t>(y)];
        const uint32_t* a =
            scaledRow(s, step.first, step.second, frame, colours, rowFrom, rowLast) + p.x + from;
        if (step.weight != 0) {
            const uint32_t* b =
                scaledRow(s, step.second, step.first, frame, colours, rowFrom, rowLast) + p.x +
                from;
            blendRow(outputAt(y), a, b, step.weight, count);
            continue;
        }
        copyRow(outputAt(y), a, count);
    }
    s.drawnFrame.assign(frame, frame + kScreenWidth * kScreenHeight);
    if (bottom < 0) return {};
    return {p.x + left, p.y + top, right - left + 1, bottom - top + 1};
}
