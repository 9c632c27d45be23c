#include "platform/terminal/colours.h"

#include <algorithm>
#include <cstddef>

#include "frame/colours.h"

namespace {

// How one axis of the frame (source pixels) falls into the cells (outputs): per output, the
// first source pixel it covers and the covered parts of each. Both are measured in units of
// 1 / outputs of a source pixel, so the parts of one output add up to the source's length.
struct AxisCover {
    std::vector<int> first; // per output
    std::vector<int> count; // per output
    std::vector<int> start; // per output: index into weight
    std::vector<uint32_t> weight;
};

void coverAxis(int sourceLength, int outputs, AxisCover& cover) {
    cover.first.assign(static_cast<std::size_t>(outputs), 0);
    cover.count.assign(static_cast<std::size_t>(outputs), 0);
    cover.start.assign(static_cast<std::size_t>(outputs), 0);
    cover.weight.clear();
    const int64_t n = outputs;
    const int64_t len = sourceLength;
    for (int o = 0; o < outputs; ++o) {
        const int64_t lo = o * len; // the output's span, in units of 1 / n source pixel
        const int64_t hi = lo + len;
        const int s0 = static_cast<int>(lo / n);
        const int s1 = static_cast<int>((hi - 1) / n);
        cover.first[o] = s0;
        cover.count[o] = s1 - s0 + 1;
        cover.start[o] = static_cast<int>(cover.weight.size());
        for (int s = s0; s <= s1; ++s) {
            const int64_t a = std::max(lo, s * n);
            const int64_t b = std::min(hi, (s + 1) * n);
            cover.weight.push_back(static_cast<uint32_t>(b - a));
        }
    }
}

constexpr std::array<uint32_t, 16> kAnsi16 = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int distance2(uint32_t a, uint32_t b) {
    const int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
    const int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
    const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
    return dr * dr + dg * dg + db * db;
}

// The cube level nearest to an 8-bit component (the levels are 0, 95, then steps of 40).
int nearestCubeLevel(int v) {
    if (v < 48) return 0;
    if (v < 115) return 1;
    return std::min(5, (v - 115) / 40 + 2);
}

} // namespace

void averageCellColours(const BackBuffer& frame, const Palette& palette, int columns, int rows,
                        std::vector<uint32_t>& out) {
    out.assign(static_cast<std::size_t>(std::max(columns, 0)) * std::max(rows, 0), 0);
    if (columns <= 0 || rows <= 0) return;
    const std::array<uint32_t, 256> argb = argbColours(palette);
    AxisCover across;
    AxisCover down;
    coverAxis(kScreenWidth, columns, across);
    coverAxis(kScreenHeight, rows, down);
    // Each frame row averaged across first: per row and cell column, r, g, b sums.
    std::vector<uint32_t> rowSums(std::size_t{kScreenHeight} * columns * 3);
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* line = frame.data() + std::size_t{kScreenWidth} * y;
        uint32_t* sums = rowSums.data() + std::size_t{3} * columns * y;
        for (int c = 0; c < columns; ++c) {
            uint32_t r = 0, g = 0, b = 0;
            const uint32_t* w = across.weight.data() + across.start[c];
            const uint8_t* px = line + across.first[c];
            for (int k = 0; k < across.count[c]; ++k) {
                const uint32_t colour = argb[px[k]];
                r += w[k] * (colour >> 16 & 255);
                g += w[k] * (colour >> 8 & 255);
                b += w[k] * (colour & 255);
            }
            sums[3 * c] = r;
            sums[3 * c + 1] = g;
            sums[3 * c + 2] = b;
        }
    }
    const uint32_t total = uint32_t{kScreenWidth} * kScreenHeight;
    for (int row = 0; row < rows; ++row) {
        const uint32_t* w = down.weight.data() + down.start[row];
        for (int c = 0; c < columns; ++c) {
            uint32_t r = 0, g = 0, b = 0;
            for (int k = 0; k < down.count[row]; ++k) {
                const uint32_t* sums =
                    rowSums.data() + std::size_t{3} * columns * (down.first[row] + k) + 3 * c;
                r += w[k] * sums[0];
                g += w[k] * sums[1];
                b += w[k] * sums[2];
            }
            r = (r + total / 2) / total;
            g = (g + total / 2) / total;
            b = (b + total / 2) / total;
            out[std::size_t{static_cast<std::size_t>(row)} * columns + c] = r << 16 | g << 8 | b;
        }
    }
}

uint32_t xterm256Colour(int index) {
    if (index < 0 || index > 255) return 0;
    if (index < 16) return kAnsi16[index];
    if (index >= 232) {
        const uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    const int k = index - 16;
    const uint32_t r = kCubeLevels[k / 36];
    const uint32_t g = kCubeLevels[k / 6 % 6];
    const uint32_t b = kCubeLevels[k % 6];
    return r << 16 | g << 8 | b;
}

uint8_t nearestXterm256(uint32_t rgb) {
    const int r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
    // The cube's nearest point is the nearest level in each component on its own.
    const int cube = 16 + 36 * nearestCubeLevel(r) + 6 * nearestCubeLevel(g) + nearestCubeLevel(b);
    // The ramp's nearest grey is the one nearest to the mean of the components.
    const int mean10 = (r + g + b) * 10 / 3; // ten times the mean
    int step = (mean10 - 80 + 50) / 100;
    step = std::clamp(step, 0, 23);
    const int grey = 232 + step;
    return static_cast<uint8_t>(
        distance2(rgb, xterm256Colour(grey)) < distance2(rgb, xterm256Colour(cube)) ? grey : cube);
}

uint8_t nearestAnsi16(uint32_t rgb) {
    int best = 0;
    int bestDistance = distance2(rgb, kAnsi16[0]);
    for (int k = 1; k < 16; ++k) {
        const int d = distance2(rgb, kAnsi16[k]);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}
