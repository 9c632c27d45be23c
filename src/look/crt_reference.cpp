/*
 * Works out the look with no tables or state kept between pixels: the loop over the output moves
 * each pixel into the picture's coordinates, and those inside are blended, masked and encoded
 * channel by channel.
 */
#include "look/crt_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "look/crt_model.h"

namespace crt {

void referencePixel(SourceRgb source, int x, int y, int width, int height, uint8_t out[3]) {
    const Column column = columnAt(x, width);
    const Row row = rowAt(y, height);
    for (int channel = 0; channel < 3; ++channel) {
        auto lightOf = [&](int sourceColumn) {
            // Tested before indexing, as first + 1 is read even at weight 0: at width 320 the last
            // column reads 320.
            if (sourceColumn < 0 || sourceColumn >= kSourceWidth) return 0.0;
            const std::size_t at =
                (std::size_t(row.source) * kSourceWidth + std::size_t(sourceColumn)) * 3;
            return beamLight(source[at + std::size_t(channel)], row.row, row.rows);
        };
        double light = (lightOf(column.first) * (256 - column.weight) +
                        lightOf(column.first + 1) * column.weight) /
                       256.0;
        light = light * maskAt(x, channel, width) / 256.0;
        // The mask can lift light past 1: full light in its own stripe gives 341 / 256, which
        // unclamped would encode as 294 and not fit the byte.
        out[channel] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(std::clamp(light, 0.0, 1.0))));
    }
}

void drawReference(SourceRgb source, int outputWidth, int outputHeight, Rect picture,
                   uint8_t* out) {
    for (int y = 0; y < outputHeight; ++y)
        for (int x = 0; x < outputWidth; ++x) {
            uint8_t* pixel = out + (std::size_t(y) * std::size_t(outputWidth) + std::size_t(x)) * 3;
            const int px = x - picture.x, py = y - picture.y;
            // An empty picture fails this for every pixel, so referencePixel never divides by a
            // zero size.
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
                pixel[0] = pixel[1] = pixel[2] = 0;
                continue;
            }
            referencePixel(source, px, py, picture.width, picture.height, pixel);
        }
}

} // namespace crt
