#include "capture/screenshot.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "capture/capture_files.h"
#include "image/partial_file.h"
#include "image/png_writer.h"
#include "look/crt_picture.h"

namespace {

struct PngLayout {
    int repeatX = 1;
    int repeatY = 1;
    bool pixelShape = false; // pHYs of the 320 x 200 mode's pixels, 5 wide to 6 high
    uint64_t frameNumber = 0;
    bool texts = false;
};

// An indexed PNG of the frame, each pixel repeated as the layout says. The file exists (it
// was reserved) and is removed again on failure.
bool writePng(const std::string& path, const BackBuffer& frame, const Palette& palette,
              const PngLayout& layout, std::string& error) {
    PngImage image;
    image.width = static_cast<uint32_t>(kScreenWidth * layout.repeatX);
    image.height = static_cast<uint32_t>(kScreenHeight * layout.repeatY);
    for (std::size_t i = 0; i < palette.size(); ++i) image.palette[i] = expand6To8(palette[i] & 63);
    // Pixels per unit: 6 across and 5 down, so that each pixel is 5 wide and 6 high.
    if (layout.pixelShape) {
        image.pixelsPerUnitX = 6;
        image.pixelsPerUnitY = 5;
    }
    if (layout.texts)
        image.texts = {{"Software", "texspin"},
                       {"Version", TEXSPIN_VERSION},
                       {"Frame", std::to_string(layout.frameNumber)}};
    // Each frame row stands for repeatY rows of the file: it is spread out at the first.
    std::vector<uint8_t> row(image.width);
    const auto rowAt = [&](uint32_t y) {
        if (y % layout.repeatY == 0) {
            const uint8_t* source = frame.data() + std::size_t{kScreenWidth} * (y / layout.repeatY);
            for (std::size_t x = 0; x < row.size(); ++x) row[x] = source[x / layout.repeatX];
        }
        return row.data();
    };
    return writePngFile(path, image, rowAt, error);
}

// The picture in the CRT look, 1600 x 1200, as an RGBA PNG.
bool writeCrtPng(const std::string& path, const BackBuffer& frame, const Palette& palette,
                 std::string& error) {
    constexpr int kWidth = kScreenWidth * 5, kHeight = kScreenHeight * 6;
    const auto crt = std::make_unique<CrtPicture>();
    std::vector<uint8_t> rgba;
    drawCrtRgba(*crt, frame.data(), palette, kWidth, kHeight, rgba);
    PngImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels = PngPixels::rgba;
    return writePngFile(
        path, image, [&](uint32_t y) { return rgba.data() + std::size_t(y) * kWidth * 4; }, error);
}

} // namespace

std::string saveScreenshot(const std::string& dir, const BackBuffer& frame, const Palette& palette,
                           uint64_t frameNumber, std::string& error, Look look) {
    if (!prepareCaptureDir(dir, error)) return {};
    const std::vector<std::string> paths = reserveCaptureFiles(dir, {".png", "-raw.png"}, error);
    if (paths.empty()) return {};
    PngLayout shown;
    shown.repeatX = 5;
    shown.repeatY = 6;
    PngLayout raw;
    raw.pixelShape = true;
    raw.texts = true;
    raw.frameNumber = frameNumber;
    const bool shownWritten = look == Look::crt ? writeCrtPng(paths[0], frame, palette, error)
                                                : writePng(paths[0], frame, palette, shown, error);
    if (shownWritten &&
        writePng(paths[1], frame, palette, raw, error))
        return paths[0];
    for (const std::string& path : paths) removePartialFile(path);
    return {};
}
