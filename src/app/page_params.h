#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

// What the web page's URL asks for, the page's counterpart of the command line:
// ?seed=S (the spin speeds' seed), ?frame=X,Y,Z (that one frame, still), ?fps=N (0..1000;
// 0 runs as many passes as an animation frame has time for).
// The highest number of passes a second, on the page and on the command line (--fps).
inline constexpr uint32_t kMaxFps = 1000;

struct PageParams {
    std::optional<uint32_t> seed;
    std::optional<std::array<int32_t, 3>> frame;
    int32_t fps = kDefaultFps;
};

struct ParsedPageParams {
    PageParams params;
    std::string error; // one line when a value is bad; nothing runs then
};

// Each argument is the parameter's text, or null when the URL does not have it.
ParsedPageParams parsePageParams(const char* seed, const char* frame, const char* fps);
