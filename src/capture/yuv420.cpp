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
        const double cb = (b - luma) / 1.8556;
        const double cr = (r - luma) / 1.5748;
        yuv[k].y = static_cast<uint8_t>(std::lround(16.0 + 219.0 * luma));
        yuv[k].cb256 = static_cast<int32_t>(std::lround(256.0 * (128.0 + 224.0 * cb)));
        yuv[k].cr256 = static_cast<int32_t>(std::lround(256.0 * (128.0 + 224.0 * cr)));
    }
    return yuv;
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
        for (int c = 0; c < kChromaWidth; ++c) {
            const YuvColour& left = colours[source[2 * c / kYuvRepeatX]];
            const YuvColour& right = colours[source[(2 * c + 1) / kYuvRepeatX]];
            cb[c] = static_cast<uint8_t>((left.cb256 + right.cb256 + 256) >> 9);
            cr[c] = static_cast<uint8_t>((left.cr256 + right.cr256 + 256) >> 9);
        }
        for (int i = 1; i < kChromaRows; ++i) {
            std::memcpy(cb + std::ptrdiff_t{strides[1]} * i, cb, kChromaWidth);
            std::memcpy(cr + std::ptrdiff_t{strides[2]} * i, cr, kChromaWidth);
        }
    }
}
