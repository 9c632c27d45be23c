/*
 * Works out where the scaled picture sits in an output and how far each axis is enlarged.
 * layoutPicture starts from the largest centred fit, may replace it with a whole number of lines
 * per row, and takes the factors from the final size.
 */
#include "platform/picture_layout.h"

#include <cstdint>

#include "frame/buffers.h"

namespace {

// The smallest whole factor that takes size up to at least target.
int factorReaching(int target, int size) {
    // Rounds up: 200 to 500 gives 3.
    return target <= size ? 1 : (target + size - 1) / size;
}

} // namespace

PictureLayout letterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return PictureLayout{};
    PictureLayout r{0, 0, outputWidth, outputHeight, 0, 0};
    // Compares the shapes without division, in 64 bits against overflow. A 320 x 240 picture in
    // 1920 x 1080 gives 460800 against 345600, so the height stays and the width becomes 1440.
    if (int64_t{outputWidth} * pictureHeight <= int64_t{outputHeight} * pictureWidth)
        r.height = static_cast<int>(int64_t{outputWidth} * pictureHeight / pictureWidth);
    else
        r.width = static_cast<int>(int64_t{outputHeight} * pictureWidth / pictureHeight);
    r.x = (outputWidth - r.width) / 2;
    r.y = (outputHeight - r.height) / 2;
    return r;
}

PictureLayout layoutPicture(Scaler scaler, int pictureHeight, int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || pictureHeight <= 0) return PictureLayout{};
    PictureLayout layout = letterbox(outputWidth, outputHeight, kScreenWidth, pictureHeight);
    if (scaler == Scaler::nearest) return layout;

    if (scaler == Scaler::integer) {
        // Lines per row: the height fits, and so does the width that keeps the shape.
        int lines = outputHeight / kScreenHeight;
        // With a pictureHeight of 240, 4 lines per row make 800 rows and a width of 1066, rounded
        // down.
        auto widthFor = [&](int n) {
            return static_cast<int>(int64_t{n} * kScreenHeight * kScreenWidth / pictureHeight);
        };
        while (lines > 0 && widthFor(lines) > outputWidth) --lines;
        // An output too small for one line per row keeps the letterbox size.
        if (lines > 0) {
            layout.width = widthFor(lines);
            layout.height = lines * kScreenHeight;
            layout.x = (outputWidth - layout.width) / 2;
            layout.y = (outputHeight - layout.height) / 2;
        }
    }
    layout.factorX = factorReaching(layout.width, kScreenWidth);
    layout.factorY = factorReaching(layout.height, kScreenHeight);
    return layout;
}
