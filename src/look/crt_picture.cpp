#include "look/crt_picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/colours.h"
#include "frame/streamed_rows.h"
#include "look/crt_model.h"

namespace {

constexpr int kRowEntries = crt::kSourceWidth + 2; // black, the source row, black
constexpr int kBlack = 256;                          // the entry after the palette's
constexpr int kEntries = 257;
constexpr uint32_t kFull = 65536;

uint32_t lightBits(double light) {
    return static_cast<uint32_t>(std::lround(light * kFull));
}

// The light of channel value c blended, masked and encoded as the model says, in integers:
// light of a (256 - weight) + light of b weight, then the mask, each rounded to the nearest.
uint8_t encodeLight(const CrtPicture& p, uint32_t light, int mask) {
    if (mask != 256) light = (light * static_cast<uint32_t>(mask) + 128) >> 8;
    return p.encode[std::min(light, kFull)];
}

uint32_t pack(const CrtPicture& p, uint8_t r, uint8_t g, uint8_t b) {
    return p.format.opaque | uint32_t{r} << p.format.redShift | uint32_t{g} << p.format.greenShift |
           uint32_t{b} << p.format.blueShift;
}

int maskOf(const CrtPicture& p, int stripe, int channel) {
    if (p.stripes == 1) return 256;
    return stripe == channel ? crt::kMaskBright : crt::kMaskDim;
}

void makeColours(CrtPicture& p, const uint8_t* rgb) {
    std::copy(rgb, rgb + p.rgb.size(), p.rgb.begin());
    p.coloursMade = true;
    const std::size_t profiles = static_cast<std::size_t>(p.profiles);
    p.entryLight.assign(profiles * kEntries * 4, 0.0f);
    p.entryPixel.assign(profiles * static_cast<std::size_t>(p.stripes) * kEntries, 0);
    for (std::size_t k = 0; k < profiles; ++k) {
        const uint32_t* light = p.light.data() + k * 256;
        for (int e = 0; e < kEntries; ++e) {
            uint32_t channelLight[3];
            for (int c = 0; c < 3; ++c) channelLight[c] = e == kBlack ? 0 : light[rgb[3 * e + c]];
            float* lanes = p.entryLight.data() + (k * kEntries + std::size_t(e)) * 4;
            for (int i = 0; i < 4; ++i)
                if (p.channelOfByte[i] >= 0) lanes[i] = float(channelLight[p.channelOfByte[i]]);
            for (int s = 0; s < p.stripes; ++s)
                p.entryPixel[(k * std::size_t(p.stripes) + std::size_t(s)) * kEntries +
                             std::size_t(e)] =
                    pack(p, encodeLight(p, channelLight[0], maskOf(p, s, 0)),
                         encodeLight(p, channelLight[1], maskOf(p, s, 1)),
                         encodeLight(p, channelLight[2], maskOf(p, s, 2)));
        }
    }
}

// The pixel of a column between two source columns: the lights a and b weighted by keep and
// take lane by lane (see CrtPicture::Blend), and its square root each byte; the same as
// encodeLight but without rounding the light in between, and the square root taken in float.
constexpr float kFullValue = 255.0f * 255.0f;
#if defined(__SSE2__)
inline uint32_t blendPixel(const float* a, const float* b, const float* keep, const float* take,
                           uint32_t opaque) {
    const __m128 light = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a), _mm_load_ps(keep)),
                                    _mm_mul_ps(_mm_loadu_ps(b), _mm_load_ps(take)));
    const __m128i v = _mm_cvtps_epi32(_mm_sqrt_ps(_mm_min_ps(light, _mm_set1_ps(kFullValue))));
    const __m128i words = _mm_packs_epi32(v, v);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) | opaque;
}
#else
inline uint32_t blendPixel(const float* a, const float* b, const float* keep, const float* take,
                           uint32_t opaque) {
    uint32_t pixel = opaque;
    for (int i = 0; i < 4; ++i) {
        const float light = std::min(a[i] * keep[i] + b[i] * take[i], kFullValue);
        pixel |= uint32_t(std::lround(std::sqrt(light))) << (8 * i);
    }
    return pixel;
}
#endif

} // namespace

void prepareCrtPicture(CrtPicture& p, int width, int height, crt::Rect picture,
                       CrtPixelFormat format) {
    p = CrtPicture{};
    p.format = format;
    if (width <= 0 || height <= 0) return;
    p.width = width;
    p.height = height;
    picture.width = std::min({picture.width, crt::kMaxPictureSide, width - picture.x});
    picture.height = std::min({picture.height, crt::kMaxPictureSide, height - picture.y});
    if (picture.x < 0 || picture.y < 0 || picture.width <= 0 || picture.height <= 0) return;
    p.picture = picture;
    p.stripes = picture.width >= crt::kMaskMinWidth ? 3 : 1;
    const int shifts[3] = {format.redShift, format.greenShift, format.blueShift};
    for (int c = 0; c < 3; ++c) p.channelOfByte[(shifts[c] / 8) & 3] = c;
    for (uint32_t l = 0; l <= kFull; ++l)
        p.encode[l] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(l / double(kFull))));

    p.columnPixel.resize(static_cast<std::size_t>(picture.width));
    for (int x = 0; x < picture.width; ++x) {
        const crt::Column c = crt::columnAt(x, picture.width);
        const int stripe = p.stripes == 1 ? 0 : x % 3;
        const int alone = c.weight == 256 ? c.first + 2 : c.first + 1;
        p.columnPixel[std::size_t(x)] = static_cast<uint32_t>(stripe * kRowEntries + alone);
        if (c.weight != 0 && c.weight != 256) {
            CrtPicture::Blend b{x, c.first + 1, {}, {}};
            for (int i = 0; i < 4; ++i) {
                const int channel = p.channelOfByte[i];
                // The light's scale: the mask over 256, the full light, and 255^2.
                const double scale = channel < 0 ? 0.0
                                                 : maskOf(p, stripe, channel) / 256.0 / kFull *
                                                       double(kFullValue);
                b.keep[i] = float((256 - c.weight) / 256.0 * scale);
                b.take[i] = float(c.weight / 256.0 * scale);
            }
            p.blends.push_back(b);
        }
    }

    // Columns go forward with their source columns, and column x reads first and first + 1:
    // the readers of q run from the first column whose first + 1 is q or more to the last
    // whose first is q or less.
    p.readerFirst.assign(crt::kSourceWidth, picture.width);
    p.readerLast.assign(crt::kSourceWidth, -1);
    for (int x = 0; x < picture.width; ++x) {
        const int first = crt::columnAt(x, picture.width).first;
        for (const int q : {first, first + 1}) {
            if (q < 0 || q >= crt::kSourceWidth) continue;
            p.readerFirst[std::size_t(q)] = std::min(p.readerFirst[std::size_t(q)], x);
            p.readerLast[std::size_t(q)] = std::max(p.readerLast[std::size_t(q)], x);
        }
    }
    for (int q = crt::kSourceWidth - 2; q >= 0; --q)
        p.readerFirst[std::size_t(q)] =
            std::min(p.readerFirst[std::size_t(q)], p.readerFirst[std::size_t(q) + 1]);
    for (int q = 1; q < crt::kSourceWidth; ++q)
        p.readerLast[std::size_t(q)] =
            std::max(p.readerLast[std::size_t(q)], p.readerLast[std::size_t(q) - 1]);

    // The kinds of band rows: one for each (row, rows) among the picture's rows.
    std::vector<std::pair<int, int>> kinds;
    p.rowSource.resize(static_cast<std::size_t>(picture.height));
    p.rowProfile.resize(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const crt::Row r = crt::rowAt(y, picture.height);
        const std::pair<int, int> kind{r.row, r.rows};
        auto found = std::find(kinds.begin(), kinds.end(), kind);
        if (found == kinds.end()) found = kinds.insert(kinds.end(), kind);
        p.rowSource[std::size_t(y)] = static_cast<uint16_t>(r.source);
        p.rowProfile[std::size_t(y)] = static_cast<uint16_t>(found - kinds.begin());
    }
    p.profiles = static_cast<int>(kinds.size());
    p.light.resize(kinds.size() * 256);
    for (std::size_t k = 0; k < kinds.size(); ++k)
        for (int c = 0; c < 256; ++c)
            p.light[k * 256 + std::size_t(c)] =
                lightBits(crt::beamLight(c, kinds[k].first, kinds[k].second));
    p.rowPixels.resize(static_cast<std::size_t>(p.stripes) * kRowEntries);
}

namespace {

// Output row py of the picture into p.line, its columns from to last (of the picture).
void makeRow(CrtPicture& p, const uint8_t* frame, int py, int from, int last) {
    const crt::Rect& r = p.picture;
    const std::size_t stripes = static_cast<std::size_t>(p.stripes);
    uint32_t* out = p.line.data() + r.x;
    const std::size_t profile = p.rowProfile[std::size_t(py)];
    const uint8_t* source = frame + std::size_t(p.rowSource[std::size_t(py)]) * crt::kSourceWidth;
    // The row's pixels for each source pixel and stripe, black at both ends.
    for (std::size_t s = 0; s < stripes; ++s) {
        const uint32_t* entries = p.entryPixel.data() + (profile * stripes + s) * kEntries;
        uint32_t* row = p.rowPixels.data() + s * kRowEntries;
        row[0] = row[kRowEntries - 1] = entries[kBlack];
        for (int x = 0; x < crt::kSourceWidth; ++x) row[x + 1] = entries[source[x]];
    }
    const uint32_t* row = p.rowPixels.data();
    const uint32_t* index = p.columnPixel.data();
    for (int x = from; x <= last; ++x) out[x] = row[index[x]];
    // The columns between two source columns: their light blended where the colours differ.
    const float* lights = p.entryLight.data() + profile * kEntries * 4;
    uint16_t entries[kRowEntries]; // as in the row's pixels: black, the row, black
    entries[0] = entries[kRowEntries - 1] = kBlack;
    std::copy(source, source + crt::kSourceWidth, entries + 1);
    const auto end = p.blends.end();
    auto b = std::lower_bound(p.blends.begin(), end, from,
                              [](const CrtPicture::Blend& blend, int x) { return blend.column < x; });
    for (; b != end && b->column <= last; ++b) {
        const int ea = entries[b->first], eb = entries[b->first + 1];
        if (ea == eb) continue; // the row's pixel, as written
        out[b->column] = blendPixel(lights + std::size_t(ea) * 4, lights + std::size_t(eb) * 4,
                                    b->keep, b->take, p.format.opaque);
    }
}

// The first and last columns where row differs from was; last is -1 where none does.
void changedColumns(const uint8_t* row, const uint8_t* was, int& first, int& last) {
    first = 0;
    last = -1;
    while (first < crt::kSourceWidth && row[first] == was[first]) ++first;
    if (first == crt::kSourceWidth) return;
    last = crt::kSourceWidth - 1;
    while (row[last] == was[last]) --last;
}

void startDrawing(CrtPicture& p, const uint8_t* rgb) {
    if (!p.coloursMade || !std::equal(p.rgb.begin(), p.rgb.end(), rgb)) makeColours(p, rgb);
    if (p.line.size() != static_cast<std::size_t>(p.width))
        p.line.assign(static_cast<std::size_t>(p.width), p.format.opaque);
}

void rememberDrawing(CrtPicture& p, const uint8_t* frame, const uint8_t* pixels,
                     std::ptrdiff_t pitch) {
    p.drawn = true;
    p.drawnPixels = pixels;
    p.drawnPitch = pitch;
    p.drawnRgb = p.rgb;
    p.drawnFrame.assign(frame, frame + crt::kSourceWidth * crt::kSourceHeight);
}

} // namespace

void drawCrtPicture(CrtPicture& p, const uint8_t* frame, const uint8_t* rgb, uint8_t* pixels,
                    std::ptrdiff_t pitch) {
    if (p.width <= 0) return;
    startDrawing(p, rgb);
    const crt::Rect& r = p.picture;
    // Each row is made in line and then streamed out past the caches in one go.
    for (int y = 0; y < p.height; ++y) {
        auto* target = reinterpret_cast<uint32_t*>(pixels + y * pitch);
        const int py = y - r.y;
        if (py < 0 || py >= r.height) {
            streamFill(target, p.format.opaque, p.width);
            continue;
        }
        makeRow(p, frame, py, 0, r.width - 1);
        streamRow(target, p.line.data(), p.width);
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed pixels are all in memory before the picture is shown
#endif
    rememberDrawing(p, frame, pixels, pitch);
}

crt::Rect drawCrtPictureChanges(CrtPicture& p, const uint8_t* frame, const uint8_t* rgb,
                                uint8_t* pixels, std::ptrdiff_t pitch) {
    if (p.width <= 0) return {};
    if (!p.drawn || p.drawnPixels != pixels || p.drawnPitch != pitch ||
        !std::equal(p.drawnRgb.begin(), p.drawnRgb.end(), rgb)) {
        drawCrtPicture(p, frame, rgb, pixels, pitch);
        return {0, 0, p.width, p.height};
    }
    const crt::Rect& r = p.picture;
    if (r.width <= 0 || r.height <= 0) return {}; // black all over, as it is
    startDrawing(p, rgb);
    // The picture's columns to draw again in the rows of each source row.
    int from[crt::kSourceHeight], last[crt::kSourceHeight];
    for (int y = 0; y < crt::kSourceHeight; ++y) {
        const std::size_t at = std::size_t(y) * crt::kSourceWidth;
        int lo = 0, hi = -1;
        changedColumns(frame + at, p.drawnFrame.data() + at, lo, hi);
        from[y] = hi < 0 ? 0 : p.readerFirst[std::size_t(lo)];
        last[y] = hi < 0 ? -1 : p.readerLast[std::size_t(hi)];
    }
    int top = r.height, bottom = -1, left = r.width, right = -1;
    for (int py = 0; py < r.height; ++py) {
        const int source = p.rowSource[std::size_t(py)];
        if (from[source] > last[source]) continue;
        top = std::min(top, py);
        bottom = py;
        left = std::min(left, from[source]);
        right = std::max(right, last[source]);
        makeRow(p, frame, py, from[source], last[source]);
        // Plain stores: the display server has just read these pixels, and the next frame's
        // writes find them in the caches.
        std::memcpy(pixels + (r.y + py) * pitch + std::ptrdiff_t(r.x + from[source]) * 4,
                    p.line.data() + r.x + from[source],
                    std::size_t(last[source] - from[source] + 1) * 4);
    }
    p.drawnFrame.assign(frame, frame + crt::kSourceWidth * crt::kSourceHeight);
    if (bottom < 0) return {};
    return {r.x + left, r.y + top, right - left + 1, bottom - top + 1};
}

std::array<uint8_t, 768> lookColours(const std::array<uint8_t, 768>& palette) {
    std::array<uint8_t, 768> rgb{};
    for (std::size_t k = 0; k < rgb.size(); ++k) rgb[k] = expand6To8(palette[k] & 63);
    return rgb;
}

void drawCrtRgba(CrtPicture& crt, const uint8_t* frame, const std::array<uint8_t, 768>& palette,
                 int width, int height, std::vector<uint8_t>& rgba) {
    // Red in the lowest byte: in memory on a little-endian machine the bytes go red, green,
    // blue, alpha; on a big-endian one the shifts say the same from the other end.
    const bool little = std::endian::native == std::endian::little;
    const CrtPixelFormat format{little ? 0 : 24, little ? 8 : 16, little ? 16 : 8,
                                little ? 0xFF000000u : 0x000000FFu};
    if (crt.width != width || crt.height != height || crt.format.redShift != format.redShift)
        prepareCrtPicture(crt, width, height, {0, 0, width, height}, format);
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    drawCrtPicture(crt, frame, lookColours(palette).data(), rgba.data(), std::ptrdiff_t{width} * 4);
}
