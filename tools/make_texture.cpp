// Generates the demo's texture: 128 x 128 texels, 256 colours, written as a PCX file.
//
// The picture is a wall of red and sandstone bricks with a raised golden "F" on it. The
// letter has no symmetry, so the texture shows at a glance which way up and which side round
// the spinning square is. Everything is integer arithmetic, so the file is the same byte for
// byte wherever it is built.
//
// Usage: make_texture OUTPUT.pcx
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "frame/buffers.h"
#include "image/pcx_format.h"
#include "image/png_writer.h"

namespace {

constexpr int kSize = kTextureSize;

// Palette index ranges, one colour ramp each, dark to light. Index 0 stays black.
constexpr int kRedBase = 1, kRedLength = 63;
constexpr int kSandBase = 64, kSandLength = 64;
constexpr int kMortarBase = 128, kMortarLength = 64;
constexpr int kGoldBase = 192, kGoldLength = 64;

struct Key {
    int t, r, g, b;
};

// Linear interpolation with rounding to nearest between two keys.
int lerp(int a, int b, int t, int t0, int t1) {
    const int span = t1 - t0;
    const int num = (b - a) * (t - t0);
    return a + (num >= 0 ? (2 * num + span) / (2 * span) : -((-2 * num + span) / (2 * span)));
}

// Fills entries base .. base+length-1 of the 6-bit palette from a piecewise linear ramp.
void fillRamp(Palette& palette, int base, int length, const std::vector<Key>& keys) {
    for (int t = 0; t < length; ++t) {
        std::size_t k = 1;
        while (k + 1 < keys.size() && t > keys[k].t) ++k;
        const Key& a = keys[k - 1];
        const Key& b = keys[k];
        const std::size_t at = static_cast<std::size_t>(3 * (base + t));
        palette[at] = static_cast<uint8_t>(lerp(a.r, b.r, t, a.t, b.t));
        palette[at + 1] = static_cast<uint8_t>(lerp(a.g, b.g, t, a.t, b.t));
        palette[at + 2] = static_cast<uint8_t>(lerp(a.b, b.b, t, a.t, b.t));
    }
}

// Nudges the blue of any entry that repeats an earlier one, so that every colour names exactly
// one index.
void makeDistinct(Palette& palette) {
    std::array<bool, 64 * 64 * 64> used{};
    for (std::size_t k = 0; k < 256; ++k) {
        const int r = palette[3 * k], g = palette[3 * k + 1];
        int b = palette[3 * k + 2];
        for (int step = 1; used[static_cast<std::size_t>((r * 64 + g) * 64 + b)]; ++step)
            b = (b + (step % 2 ? step : 64 - step)) & 63; // +1, -1, +2, -2 ... around the start
        palette[3 * k + 2] = static_cast<uint8_t>(b);
        used[static_cast<std::size_t>((r * 64 + g) * 64 + b)] = true;
    }
}

Palette makePalette() {
    Palette palette{};
    fillRamp(palette, kRedBase, kRedLength,
             {{0, 5, 1, 1}, {20, 27, 6, 4}, {42, 47, 15, 9}, {62, 63, 38, 26}});
    fillRamp(palette, kSandBase, kSandLength,
             {{0, 6, 4, 3}, {24, 33, 23, 13}, {44, 49, 38, 24}, {63, 63, 57, 44}});
    fillRamp(palette, kMortarBase, kMortarLength,
             {{0, 3, 3, 5}, {32, 27, 27, 30}, {63, 58, 58, 61}});
    fillRamp(palette, kGoldBase, kGoldLength,
             {{0, 9, 4, 0}, {20, 36, 21, 2}, {40, 56, 41, 9}, {52, 63, 55, 25}, {63, 63, 63, 52}});
    makeDistinct(palette);
    return palette;
}

// A well-mixed 32-bit hash of a position and a seed.
uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Smooth value noise in -range .. range over cells of 2^shift texels, bilinearly blended.
int blotch(int x, int y, int shift, int range, uint32_t seed) {
    const int cell = 1 << shift;
    const int cx = x >> shift, cy = y >> shift;
    const int fx = x & (cell - 1), fy = y & (cell - 1);
    auto corner = [&](int i, int j) {
        return static_cast<int>(hash(cx + i, cy + j, seed) % static_cast<uint32_t>(2 * range + 1)) -
               range;
    };
    const int top = corner(0, 0) * (cell - fx) + corner(1, 0) * fx;
    const int bottom = corner(0, 1) * (cell - fx) + corner(1, 1) * fx;
    const int sum = top * (cell - fy) + bottom * fy;
    const int scale = cell * cell;
    return sum >= 0 ? (sum + scale / 2) / scale : -((-sum + scale / 2) / scale);
}

// The letter "F": a stem with a long top bar and a shorter middle bar.
bool inGlyph(int x, int y) {
    const bool stem = x >= 30 && x < 52 && y >= 14 && y < 114;
    const bool top = x >= 30 && x < 103 && y >= 14 && y < 36;
    const bool middle = x >= 30 && x < 88 && y >= 55 && y < 75;
    return stem || top || middle;
}

// Chamfer distance (3 per straight step, 4 per diagonal step) from each glyph texel to the
// nearest texel outside the glyph; 0 outside.
std::vector<int> glyphDistance() {
    constexpr int kFar = 1 << 20;
    std::vector<int> d(static_cast<std::size_t>(kSize * kSize));
    auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y * kSize + x)]; };
    auto get = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= kSize || y >= kSize) ? 0 : at(x, y);
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) at(x, y) = inGlyph(x, y) ? kFar : 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (at(x, y))
                at(x, y) = std::min({at(x, y), get(x - 1, y) + 3, get(x, y - 1) + 3,
                                     get(x - 1, y - 1) + 4, get(x + 1, y - 1) + 4});
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = kSize - 1; x >= 0; --x)
            if (at(x, y))
                at(x, y) = std::min({at(x, y), get(x + 1, y) + 3, get(x, y + 1) + 3,
                                     get(x + 1, y + 1) + 4, get(x - 1, y + 1) + 4});
    return d;
}

enum class Material { Mortar, RedBrick, SandBrick, Gold };

struct Surface {
    std::vector<int> height;
    std::vector<int> shade; // brightness within the material's ramp before lighting
    std::vector<Material> material;
};

// Bricks of 32 x 16 texels with 2-texel mortar joints, every other course shifted by half a brick.
Surface buildSurface() {
    Surface s;
    const std::size_t n = static_cast<std::size_t>(kSize * kSize);
    s.height.resize(n);
    s.shade.resize(n);
    s.material.resize(n);
    const std::vector<int> inside = glyphDistance();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * kSize + x);
            const int course = y / 16;
            const int shifted = x + (course % 2 ? 16 : 0);
            const int brick = (shifted / 32) % 4;
            const int lx = shifted % 32, ly = y % 16;
            const int grain = static_cast<int>(hash(x, y, 7) % 5u) - 2;
            if (inside[p]) {
                // A rounded bevel four texels wide, then a flat face.
                const int d = std::min(inside[p], 12);
                s.height[p] = 60 + d * 5 - (d * d) / 6;
                s.shade[p] = 34 - y / 12 + blotch(x, y, 3, 3, 11) + grain / 2;
                s.material[p] = Material::Gold;
            } else if (lx < 2 || ly < 2) {
                s.height[p] = 0;
                s.shade[p] = 24 + blotch(x, y, 2, 4, 5) + grain;
                s.material[p] = Material::Mortar;
            } else {
                const uint32_t id = hash(brick, course, 3);
                const int edge = std::min({lx - 2, 31 - lx, ly - 2, 15 - ly});
                s.height[p] = 20 + std::min(edge, 2) * 6 + blotch(x, y, 1, 2, 17);
                s.shade[p] = 22 + static_cast<int>(id % 13u) + blotch(x, y, 3, 5, 23) + grain;
                s.material[p] = id % 4u == 1u ? Material::SandBrick : Material::RedBrick;
            }
        }
    }
    return s;
}

Texture buildTexture() {
    const Surface s = buildSurface();
    auto height = [&](int x, int y) {
        x = std::clamp(x, 0, kSize - 1);
        y = std::clamp(y, 0, kSize - 1);
        return s.height[static_cast<std::size_t>(y * kSize + x)];
    };
    Texture texture{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * kSize + x);
            // Light from the upper left: slopes facing it brighten, the others darken.
            const int slope = height(x + 1, y + 1) - height(x - 1, y - 1);
            int level = s.shade[p] + slope / 2;
            // The letter casts a shadow down and to the right.
            if (s.material[p] != Material::Gold && inGlyph(x - 4, y - 4)) level -= 13;
            int base = kRedBase, length = kRedLength;
            switch (s.material[p]) {
            case Material::Mortar:
                base = kMortarBase, length = kMortarLength;
                break;
            case Material::RedBrick:
                break;
            case Material::SandBrick:
                base = kSandBase, length = kSandLength;
                break;
            case Material::Gold:
                base = kGoldBase, length = kGoldLength;
                break;
            }
            texture[p] = static_cast<uint8_t>(base + std::clamp(level, 0, length - 1));
        }
    }
    return texture;
}

void putWord(std::vector<uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A PCX file: version 5, run-length encoded, 8 bits per pixel in one plane, the 256-colour
// table after a byte 12 at the end.
std::vector<uint8_t> encodePcx(const Texture& texture, const Palette& palette) {
    std::vector<uint8_t> out(pcx::kHeaderSize, 0);
    out[pcx::kManufacturer] = pcx::kZsoft;
    out[pcx::kVersion] = 5; // 3.0 and later, with a 256-colour table
    out[pcx::kEncoding] = pcx::kRunLength;
    out[pcx::kBitsPerPixel] = 8;
    putWord(out, pcx::kXMin, 0);
    putWord(out, pcx::kYMin, 0);
    putWord(out, pcx::kXMax, kSize - 1);
    putWord(out, pcx::kYMax, kSize - 1);
    putWord(out, pcx::kHorizontalDpi, 72);
    putWord(out, pcx::kVerticalDpi, 72);
    out[pcx::kPlanes] = 1;
    putWord(out, pcx::kBytesPerLine, kSize);
    putWord(out, pcx::kPaletteInfo, 1); // colour
    for (int y = 0; y < kSize; ++y) {
        const uint8_t* line = texture.data() + static_cast<std::size_t>(y) * kSize;
        int x = 0;
        while (x < kSize) {
            const uint8_t value = line[x];
            int run = 1;
            while (x + run < kSize && run < pcx::kCountMask && line[x + run] == value)
                ++run; // runs stay in the line
            if (run > 1 || (value & pcx::kRunMask) == pcx::kRunMask) {
                out.push_back(static_cast<uint8_t>(pcx::kRunMask | run));
                out.push_back(value);
            } else {
                out.push_back(value);
            }
            x += run;
        }
    }
    out.push_back(pcx::kColourTableMarker);
    for (uint8_t v : palette) out.push_back(expand6To8(v));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_texture OUTPUT.pcx\n");
        return 2;
    }
    const std::vector<uint8_t> file = encodePcx(buildTexture(), makePalette());
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
