#include "icon/icon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "driver/single_frame.h"

namespace {

// The frame at the icon's angles, and the pixels the square covers in it.
struct IconFrames {
    BackBuffer frame{};
    BackBuffer coverage{};
    Texture solid{};
};

// A frame pixel is shown 6/5 as tall as it is wide: 320 x 200 on a 4:3 screen.
constexpr double kPixelHeight = 6.0 / 5.0;

struct Box {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1; // inclusive
    bool empty() const { return right < left; }
};

Box coveredBox(const BackBuffer& coverage) {
    Box box;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (coverage[static_cast<std::size_t>(y) * kScreenWidth + x] != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The overlap of two intervals of the line, 0 when they are apart.
double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// For icon cells of the given width starting at origin, the frame pixels (each unit wide,
// counted from 0 up to count) under each cell and by how much.
struct Weights {
    int first = 0;
    std::vector<double> weight;
};

std::vector<Weights> cellWeights(double origin, double cell, int cells, double unit, int count) {
    std::vector<Weights> all(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        const double c0 = origin + i * cell, c1 = c0 + cell;
        const int first = std::max(0, static_cast<int>(std::floor(c0 / unit)));
        const int last = std::min(count - 1, static_cast<int>(std::floor(c1 / unit)));
        Weights& w = all[static_cast<std::size_t>(i)];
        w.first = first;
        for (int p = first; p <= last; ++p)
            w.weight.push_back(overlap(c0, c1, p * unit, (p + 1) * unit) / cell);
    }
    return all;
}

uint8_t toByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

RgbaImage iconFromFrame(const BackBuffer& frame, const BackBuffer& coverage, const Palette& palette,
                        int size) {
    RgbaImage icon;
    icon.width = icon.height = std::max(size, 0);
    icon.pixels.assign(static_cast<std::size_t>(icon.width) * icon.height * 4, 0);
    const Box box = coveredBox(coverage);
    if (box.empty() || size <= 0) return icon;

    // The square's box in shown units (one unit per pixel across), centred in a square cell
    // grid that its longer side fills.
    const double left = box.left, right = box.right + 1.0;
    const double top = box.top * kPixelHeight, bottom = (box.bottom + 1.0) * kPixelHeight;
    const double side = std::max(right - left, bottom - top);
    const double cell = side / size;
    const double originX = (left + right - side) / 2, originY = (top + bottom - side) / 2;
    const std::vector<Weights> across = cellWeights(originX, cell, size, 1.0, kScreenWidth);
    const std::vector<Weights> down = cellWeights(originY, cell, size, kPixelHeight, kScreenHeight);

    for (int j = 0; j < size; ++j) {
        const Weights& wy = down[static_cast<std::size_t>(j)];
        for (int i = 0; i < size; ++i) {
            const Weights& wx = across[static_cast<std::size_t>(i)];
            double alpha = 0, red = 0, green = 0, blue = 0;
            for (std::size_t b = 0; b < wy.weight.size(); ++b) {
                const int y = wy.first + static_cast<int>(b);
                for (std::size_t a = 0; a < wx.weight.size(); ++a) {
                    const std::size_t at =
                        static_cast<std::size_t>(y) * kScreenWidth + wx.first + a;
                    if (coverage[at] == 0) continue;
                    const double w = wy.weight[b] * wx.weight[a];
                    const std::size_t k = 3 * std::size_t{frame[at]};
                    alpha += w;
                    red += w * expand6To8(palette[k] & 63);
                    green += w * expand6To8(palette[k + 1] & 63);
                    blue += w * expand6To8(palette[k + 2] & 63);
                }
            }
            if (alpha <= 0) continue;
            uint8_t* out = &icon.pixels[(static_cast<std::size_t>(j) * size + i) * 4];
            out[0] = toByte(red / alpha);
            out[1] = toByte(green / alpha);
            out[2] = toByte(blue / alpha);
            out[3] = toByte(alpha * 255);
        }
    }
    return icon;
}

RgbaImage makeSquareIcon(const Texture& texture, const Palette& palette, int size) {
    const auto frames = std::make_unique<IconFrames>();
    const auto& [spinX, spinY, spinZ] = kIconSpin;
    renderSingleFrame(texture, spinX, spinY, spinZ, frames->frame);
    // The same frame with every texel 1 marks the pixels the square covers, whatever colours
    // its texture has.
    frames->solid.fill(1);
    renderSingleFrame(frames->solid, spinX, spinY, spinZ, frames->coverage);
    return iconFromFrame(frames->frame, frames->coverage, palette, size);
}
