/*
 * Writes a palette frame to a PNG file through libpng, in the order the library needs: header and
 * palette set, info written, then the rows from top to bottom, then the end. The file handle
 * closes itself on every return, while the libpng structures are destroyed by hand on each path.
 */
#include "display/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool writeIndexedPng(const std::string& path, const BackBuffer& frame, const Palette& palette,
                     std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }

    // The null callbacks leave libpng's default error handling, which jumps to png_jmpbuf, so the
    // setjmp below must come before any call that can fail while writing.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory writing '" + path + "'";
        return false;
    }

    // libpng reports errors by longjmp; nothing with a destructor is created below this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Closed before the removal, since some systems refuse to delete an open file.
        file.reset();
        std::remove(path.c_str());
        error = "cannot write '" + path + "'";
        return false;
    }

    png_color colours[256];
    for (int k = 0; k < 256; ++k) {
        colours[k].red = expand6To8(palette[static_cast<std::size_t>(3 * k)]);
        colours[k].green = expand6To8(palette[static_cast<std::size_t>(3 * k + 1)]);
        colours[k].blue = expand6To8(palette[static_cast<std::size_t>(3 * k + 2)]);
    }

    png_init_io(png, file.get());
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y)
        png_write_row(png, frame.data() + static_cast<std::size_t>(y) * kScreenWidth);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // Bytes may still sit in the stdio buffer after png_write_end, so a full disk can first show
    // here. The closer drops the result of fclose, which makes this flush the last chance to
    // report it.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        file.reset();
        std::remove(path.c_str());
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}
