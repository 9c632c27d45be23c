/*
 * Writes PNG files through libpng from rows that the caller supplies one at a time. Both public
 * picture writers describe their image in a PngImage and pass a row function to writePngFile,
 * which owns the file and the libpng structures. Failures inside libpng jump back to
 * writeChunksAndRows, leaving their cause in a shared PngWriteContext. On each failure after
 * opening, the file is closed before its remains are removed and the reason is reported.
 */
#include "image/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "image/partial_file.h"

namespace {

// The result of fclose is lost here, so this serves the failure paths; on success the file is
// released and closed by hand, to catch an error that shows only then.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The reason for a failed write or close, the partly written file removed.
bool failWrite(const std::string& path, int savedErrno, std::string& error) {
    // The removal may change errno, which is why the caller's value arrives as an argument.
    removePartialFile(path);
    error = "cannot write '" + path + "': " + std::strerror(savedErrno);
    return false;
}

// What libpng's callbacks learn about a write: the file, and why it failed. libpng itself then
// prints nothing: its errors and warnings come here, and the caller gives the one line.
struct PngWriteContext {
    std::FILE* file = nullptr;
    int writeErrno = 0;     // errno of the write or flush that failed; 0: none did
    std::string pngMessage; // libpng's own reason when it was not the file
};

// libpng requires this callback not to return, so it jumps to the setjmp in writeChunksAndRows.
// The first message is kept.
void onPngError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngWriteContext*>(png_get_error_ptr(png));
    if (context->pngMessage.empty()) context->pngMessage = message ? message : "";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    // Cleared so that a stale value cannot pass for the cause; if the short write sets none, EIO
    // stands in. writeErrno thus ends up non-zero, which marks the failure as the file's.
    errno = 0;
    if (std::fwrite(data, 1, length, context->file) != length) {
        context->writeErrno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void flushFile(png_structp png) {
    auto* context = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fflush(context->file) != 0) {
        context->writeErrno = errno != 0 ? errno : EIO;
        png_error(png, "flush failed");
    }
}

// Everything libpng may leave by longjmp, in a frame of its own without objects that have
// destructors. False when libpng reported an error.
bool writeChunksAndRows(png_structp png, png_infop info, PngWriteContext& context,
                        const PngImage& image, const png_color* colours,
                        const std::vector<png_text>& texts,
                        const std::function<const uint8_t*(uint32_t y)>& row) {
    // Must precede the libpng calls below: an error in one of them returns here with a non-zero
    // value, and the function ends with false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &context, writeToFile, flushFile);
    const bool indexed = image.pixels == PngPixels::indexed;
    png_set_IHDR(png, info, image.width, image.height, 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) png_set_PLTE(png, info, colours, 256);
    // A zero in either direction leaves the pixel proportions out of the file.
    if (image.pixelsPerUnitX != 0 && image.pixelsPerUnitY != 0)
        png_set_pHYs(png, info, image.pixelsPerUnitX, image.pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    // Rows are asked for in order from the top, and each pointer is used before the next row is
    // requested.
    for (uint32_t y = 0; y < image.height; ++y) png_write_row(png, row(y));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool writePngFile(const std::string& path, const PngImage& image,
                  const std::function<const uint8_t*(uint32_t y)>& row, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }

    PngWriteContext context;
    context.file = file.get();
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // png may be null here, when the first creation failed; libpng accepts that.
        png_destroy_write_struct(&png, nullptr);
        file.reset();
        removePartialFile(path);
        error = "out of memory writing '" + path + "'";
        return false;
    }

    png_color colours[256];
    // The palette holds red, green, blue in turn: entry 2 comes from bytes 6, 7 and 8.
    for (std::size_t k = 0; k < 256; ++k) {
        colours[k].red = image.palette[3 * k];
        colours[k].green = image.palette[3 * k + 1];
        colours[k].blue = image.palette[3 * k + 2];
    }
    // png_set_text copies the strings.
    std::vector<png_text> texts(image.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text wants non-const pointers, though the strings are only read.
        texts[i].key = const_cast<char*>(image.texts[i].first.c_str());
        texts[i].text = const_cast<char*>(image.texts[i].second.c_str());
    }

    const bool written = writeChunksAndRows(png, info, context, image, colours, texts, row);
    // Released on both outcomes, while the file and context it points to still exist.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        file.reset();
        // A non-zero writeErrno means the file failed; otherwise the reason is libpng's own
        // message.
        if (context.writeErrno != 0) return failWrite(path, context.writeErrno, error);
        removePartialFile(path);
        error = "cannot write '" + path + "': " + context.pngMessage;
        return false;
    }

    // Bytes still buffered may fail only now; errno is saved because closing the file can
    // overwrite it.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        const int savedErrno = errno;
        file.reset();
        return failWrite(path, savedErrno, error);
    }
    // release gives up ownership first, so that the file is not closed a second time.
    if (std::fclose(file.release()) != 0) return failWrite(path, errno, error);
    return true;
}

bool writeIndexedPng(const std::string& path, const BackBuffer& frame, const Palette& palette,
                     std::string& error) {
    PngImage image;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    // Palette values are 6-bit, while PNG colours here are 8-bit.
    for (std::size_t i = 0; i < palette.size(); ++i) image.palette[i] = expand6To8(palette[i]);
    return writePngFile(
        path, image, [&frame](uint32_t y) { return frame.data() + std::size_t{y} * kScreenWidth; },
        error);
}

bool writeRgbaPng(const std::string& path, const RgbaImage& image, std::string& error) {
    PngImage png;
    png.width = static_cast<uint32_t>(image.width);
    png.height = static_cast<uint32_t>(image.height);
    png.pixels = PngPixels::rgba;
    return writePngFile(
        path, png,
        [&image](uint32_t y) {
            // Four bytes a pixel: at width 64, row 2 starts at 2 * 64 * 4 = 512. pixels must hold
            // width x height x 4 bytes.
            return image.pixels.data() + std::size_t{y} * static_cast<std::size_t>(image.width) * 4;
        },
        error);
}
