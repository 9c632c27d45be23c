#include "look/crt_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    p.entryLight.assign(profiles * kEntries * 3, 0);
    p.entryPixel.assign(profiles * static_cast<std::size_t>(p.stripes) * kEntries, 0);
    for (std::size_t k = 0; k < profiles; ++k) {
        const uint32_t* light = p.light.data() + k * 256;
        for (int e = 0; e < kEntries; ++e) {
            uint32_t* entry = p.entryLight.data() + (k * kEntries + std::size_t(e)) * 3;
            for (int c = 0; c < 3; ++c) entry[c] = e == kBlack ? 0 : light[rgb[3 * e + c]];
            for (int s = 0; s < p.stripes; ++s)
                p.entryPixel[(k * std::size_t(p.stripes) + std::size_t(s)) * kEntries +
                             std::size_t(e)] =
                    pack(p, encodeLight(p, entry[0], maskOf(p, s, 0)),
                         encodeLight(p, entry[1], maskOf(p, s, 1)),
                         encodeLight(p, entry[2], maskOf(p, s, 2)));
        }
    }
}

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
    for (uint32_t l = 0; l <= kFull; ++l)
        p.encode[l] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(l / double(kFull))));

    p.columnPixel.resize(static_cast<std::size_t>(picture.width));
    for (int x = 0; x < picture.width; ++x) {
        const crt::Column c = crt::columnAt(x, picture.width);
        const int stripe = p.stripes == 1 ? 0 : x % 3;
        const int alone = c.weight == 256 ? c.first + 2 : c.first + 1;
        p.columnPixel[std::size_t(x)] = static_cast<uint32_t>(stripe * kRowEntries + alone);
        if (c.weight != 0 && c.weight != 256) p.blends.push_back({x, c.first + 1, c.weight, stripe});
    }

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

void drawCrtPicture(CrtPicture& p, const uint8_t* frame, const uint8_t* rgb, uint8_t* pixels,
                    std::ptrdiff_t pitch) {
    if (p.width <= 0) return;
    if (!p.coloursMade || !std::equal(p.rgb.begin(), p.rgb.end(), rgb)) makeColours(p, rgb);
    const crt::Rect& r = p.picture;
    const uint32_t black = p.format.opaque;
    const std::size_t stripes = static_cast<std::size_t>(p.stripes);
    for (int y = 0; y < p.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(pixels + y * pitch);
        const int py = y - r.y;
        if (py < 0 || py >= r.height) {
            std::fill(out, out + p.width, black);
            continue;
        }
        std::fill(out, out + r.x, black);
        std::fill(out + r.x + r.width, out + p.width, black);
        out += r.x;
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
        for (int x = 0; x < r.width; ++x) out[x] = row[index[x]];
        // The columns between two source columns: their light blended where the colours
        // differ.
        const uint32_t* lights = p.entryLight.data() + profile * kEntries * 3;
        auto entryAt = [&](int column) { // column + 1 as in the row's pixels
            return column == 0 || column == kRowEntries - 1 ? kBlack : source[column - 1];
        };
        for (const CrtPicture::Blend& b : p.blends) {
            const int ea = entryAt(b.first), eb = entryAt(b.first + 1);
            if (ea == eb) {
                out[b.column] = row[std::size_t(b.stripe) * kRowEntries + std::size_t(b.first)];
                continue;
            }
            const uint32_t* la = lights + std::size_t(ea) * 3;
            const uint32_t* lb = lights + std::size_t(eb) * 3;
            const auto keep = static_cast<uint32_t>(256 - b.weight);
            const auto take = static_cast<uint32_t>(b.weight);
            uint8_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = encodeLight(p, (la[c] * keep + lb[c] * take + 128) >> 8,
                                   maskOf(p, b.stripe, c));
            out[b.column] = pack(p, v[0], v[1], v[2]);
        }
    }
}
