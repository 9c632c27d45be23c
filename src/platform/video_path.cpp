/*
 * Tells software OpenGL renderers by looking for known name parts in the renderer's name, whatever
 * its case.
 */
#include "platform/video_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

bool isSoftwareRendererName(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 6> names{
        "llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader", "gdi generic"};
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        return lower.find(name) != std::string::npos;
    });
}
