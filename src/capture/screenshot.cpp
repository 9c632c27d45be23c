#include "capture/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/capture_files.h"
#include "display/png_writer.h"

namespace {

struct PngLayout {
    int repeatX = 1;
    int repeatY = 1;
    bool pixelShape = false; // pHYs of the 320 x 200 mode's pixels, 5 wide to 6 high
    uint64_t frameNumber = 0;
    bool texts = false;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// An indexed PNG of the frame, each pixel repeated as the layout says. The file exists (it
// was reserved) and is removed again on failure.
bool writePng(const std::string& path, const BackBuffer& frame, const Palette& palette,
              const PngLayout& layout, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory writing '" + path + "'";
        return false;
    }
    const auto width = static_cast<std::size_t>(kScreenWidth * layout.repeatX);
    std::vector<png_byte> row(width);
    const std::string frameText = std::to_string(layout.frameNumber);

    // libpng reports errors by longjmp: everything with a destructor exists before this.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write '" + path + "'";
        return false;
    }
    png_color colours[256];
    for (int k = 0; k < 256; ++k) {
        colours[k].red = expand6To8(palette[static_cast<std::size_t>(3 * k)] & 63);
        colours[k].green = expand6To8(palette[static_cast<std::size_t>(3 * k + 1)] & 63);
        colours[k].blue = expand6To8(palette[static_cast<std::size_t>(3 * k + 2)] & 63);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(kScreenHeight * layout.repeatY), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    // Pixels per unit: 6 across and 5 down, so that each pixel is 5 wide and 6 high.
    if (layout.pixelShape) png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
    png_text texts[3] = {};
    if (layout.texts) {
        char software[] = "Software", version[] = "Version", frameKey[] = "Frame";
        char program[] = "texspin", versionText[] = TEXSPIN_VERSION;
        texts[0] = {PNG_TEXT_COMPRESSION_NONE, software, program, 0, 0, nullptr, nullptr};
        texts[1] = {PNG_TEXT_COMPRESSION_NONE, version, versionText, 0, 0, nullptr, nullptr};
        texts[2] = {PNG_TEXT_COMPRESSION_NONE,
                    frameKey,
                    const_cast<char*>(frameText.c_str()),
                    0,
                    0,
                    nullptr,
                    nullptr};
        png_set_text(png, info, texts, 3); // libpng copies the strings
    }
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* source = frame.data() + std::size_t{kScreenWidth} * y;
        for (std::size_t x = 0; x < width; ++x) row[x] = source[x / layout.repeatX];
        for (int i = 0; i < layout.repeatY; ++i) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

std::string saveScreenshot(const std::string& dir, const BackBuffer& frame, const Palette& palette,
                           uint64_t frameNumber, std::string& error) {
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
    if (writePng(paths[0], frame, palette, shown, error) &&
        writePng(paths[1], frame, palette, raw, error))
        return paths[0];
    for (const std::string& path : paths) std::remove(path.c_str());
    return {};
}
