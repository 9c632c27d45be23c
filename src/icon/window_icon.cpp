/*
 * Turns an icon's bytes into C++ source text that defines a constant array, and counts the file as
 * written only when both the flush and the close succeed.
 */
#include "icon/window_icon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/partial_file.h"

bool writeWindowIconSource(const std::string& path, const RgbaImage& icon, std::string& error) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::fputs("// Made by tools/make_icons from the committed texture.\n"
               "#include \"icon/window_icon.h\"\n\n"
               "const uint8_t kWindowIconPixels[kWindowIconSize * kWindowIconSize * 4] = {\n",
               out);
    // Sixteen values a line: k = 0 gets the indent, k = 15 the line break.
    for (std::size_t k = 0; k < icon.pixels.size(); ++k)
        std::fprintf(out, "%s%u,%s", k % 16 == 0 ? "    " : " ", unsigned{icon.pixels[k]},
                     k % 16 == 15 ? "\n" : "");
    std::fputs("};\n", out);
    const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
    // fclose may change errno, so the flush's reason is kept first.
    const int flushErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (flushed && closed) return true;
    error = "cannot write '" + path + "': " + std::strerror(flushed ? errno : flushErrno);
    removePartialFile(path);
    return false;
}
