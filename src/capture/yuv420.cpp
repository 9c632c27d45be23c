/*
 * Turns a picture into three 4:2:0 planes by two routes, one for palette frames and one for RGBA
 * bytes. The palette route converts the 256 colours on each call and then only copies and
 * averages, so a changed palette takes effect on the next call. The RGBA route sums entries of a
 * table built on its first call and kept for later ones. Both write into the caller's planes and
 * leave bytes beyond each row's width untouched.
 */
#include "capture/yuv420.h"

#include <cmath>
#include <cstring>

#include "frame/colours.h"

std::array<YuvColour, 256> yuvColours(const Palette& palette) {
    const std::array<uint32_t, 256> argb = argbColours(palette);
    std::array<YuvColour, 256> yuv{};
    for (std::size_t k = 0; k < yuv.size(); ++k) {
        const double r = ((argb[k] >> 16) & 0xFF) / 255.0;
        const double g = ((argb[k] >> 8) & 0xFF) / 255.0;
        const double b = (argb[k] & 0xFF) / 255.0;
        // BT.709: luma weights 0.2126, 0.7152, 0.0722; Y' over 16..235, Cb and Cr over
        // 16..240 about 128.
        const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        // The divisors are 2 x (1 - 0.0722) and 2 x (1 - 0.2126), which bring both differences
        // into -0.5..0.5. Pure blue has luma 0.0722, so cb is 0.9278 / 1.8556 = 0.5 and cb256
        // becomes 256 x 240 = 61440.
        const double cb = (b - luma) / 1.8556;
        const double cr = (r - luma) / 1.5748;
        yuv[k].y = static_cast<uint8_t>(std::lround(16.0 + 219.0 * luma));
        yuv[k].cb256 = static_cast<int32_t>(std::lround(256.0 * (128.0 + 224.0 * cb)));
        yuv[k].cr256 = static_cast<int32_t>(std::lround(256.0 * (128.0 + 224.0 * cr)));
    }
    return yuv;
}

namespace {

// Each channel value's part of Y', Cb and Cr in 1/65536, so that a pixel's are three sums.
struct YuvParts {
    int32_t y[3][256], cb[3][256], cr[3][256];
};

// The conversion is linear, so each channel can be tabulated alone, with the other two taken as 0.
// The offsets 16 and 128 are left out because they must be added once per sample, not once per
// channel.
YuvParts yuvParts() {
    YuvParts p{};
    constexpr double kLuma[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            const double value = v / 255.0;
            const double luma = kLuma[c] * value;
            const double blue = c == 2 ? value : 0.0, red = c == 0 ? value : 0.0;
            p.y[c][v] = static_cast<int32_t>(std::lround(65536.0 * 219.0 * luma));
            p.cb[c][v] = static_cast<int32_t>(std::lround(65536.0 * 224.0 * (blue - luma) / 1.8556));
            p.cr[c][v] = static_cast<int32_t>(std::lround(65536.0 * 224.0 * (red - luma) / 1.5748));
        }
    return p;
}

uint8_t clampByte(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

void rgbaToYuv420(const uint8_t* rgba, uint8_t* const planes[3], const int strides[3]) {
    static const YuvParts parts = yuvParts();
    constexpr int32_t kHalf = 1 << 15;
    for (int y = 0; y < kYuvHeight; ++y) {
        const uint8_t* in = rgba + std::size_t(y) * kYuvWidth * 4;
        uint8_t* luma = planes[0] + std::ptrdiff_t{strides[0]} * y;
        for (int x = 0; x < kYuvWidth; ++x, in += 4)
            luma[x] = clampByte(((16 << 16) + parts.y[0][in[0]] + parts.y[1][in[1]] +
                                 parts.y[2][in[2]] + kHalf) >> 16);
    }
    for (int y = 0; y < kYuvHeight / 2; ++y) {
        const uint8_t* top = rgba + std::size_t(2 * y) * kYuvWidth * 4;
        const uint8_t* bottom = top + std::size_t(kYuvWidth) * 4;
        uint8_t* cb = planes[1] + std::ptrdiff_t{strides[1]} * y;
        uint8_t* cr = planes[2] + std::ptrdiff_t{strides[2]} * y;
        for (int x = 0; x < kYuvWidth / 2; ++x) {
            // Four pixels are summed undivided, so the shift is 18 instead of 16 and takes the
            // mean as well, with a single rounding. The offset 128 << 18 outweighs the lowest
            // possible sum, about -4 x 112 x 65536, so the shifted value stays positive.
            int32_t sumB = 0, sumR = 0;
            for (const uint8_t* px : {top + 8 * x, top + 8 * x + 4, bottom + 8 * x, bottom + 8 * x + 4})
                for (int c = 0; c < 3; ++c) {
                    sumB += parts.cb[c][px[c]];
                    sumR += parts.cr[c][px[c]];
                }
            // The mean of four, about 128.
            cb[x] = clampByte(((128 << 18) + sumB + (1 << 17)) >> 18);
            cr[x] = clampByte(((128 << 18) + sumR + (1 << 17)) >> 18);
        }
    }
}

void repeatToYuv420(const BackBuffer& frame, const Palette& palette, uint8_t* const planes[3],
                    const int strides[3]) {
    const std::array<YuvColour, 256> colours = yuvColours(palette);
    constexpr int kChromaWidth = kYuvWidth / 2;
    constexpr int kChromaRows = kYuvRepeatY / 2; // per frame row: 6 is even, none is shared
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* source = frame.data() + std::size_t{kScreenWidth} * y;
        uint8_t* luma = planes[0] + std::ptrdiff_t{strides[0]} * kYuvRepeatY * y;
        for (int x = 0; x < kScreenWidth; ++x)
            std::memset(luma + kYuvRepeatX * x, colours[source[x]].y, kYuvRepeatX);
        for (int i = 1; i < kYuvRepeatY; ++i)
            std::memcpy(luma + std::ptrdiff_t{strides[0]} * i, luma, kYuvWidth);

        uint8_t* cb = planes[1] + std::ptrdiff_t{strides[1]} * kChromaRows * y;
        uint8_t* cr = planes[2] + std::ptrdiff_t{strides[2]} * kChromaRows * y;
        // Sample c averages picture columns 2c and 2c + 1. For c = 1 both come from frame pixel 0;
        // for c = 2 they are columns 4 and 5, from frame pixels 0 and 1.
        for (int c = 0; c < kChromaWidth; ++c) {
            const YuvColour& left = colours[source[2 * c / kYuvRepeatX]];
            const YuvColour& right = colours[source[(2 * c + 1) / kYuvRepeatX]];
            // Nine bits go: eight for the 1/256 steps and one for the mean of two. The 256 added
            // is half of 512, for rounding to nearest.
            cb[c] = static_cast<uint8_t>((left.cb256 + right.cb256 + 256) >> 9);
            cr[c] = static_cast<uint8_t>((left.cr256 + right.cr256 + 256) >> 9);
        }
        for (int i = 1; i < kChromaRows; ++i) {
            std::memcpy(cb + std::ptrdiff_t{strides[1]} * i, cb, kChromaWidth);
            std::memcpy(cr + std::ptrdiff_t{strides[2]} * i, cr, kChromaWidth);
        }
    }
}
