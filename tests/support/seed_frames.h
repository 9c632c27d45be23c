#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/buffers.h"

// The frames the demo presents for a seed, in order, with the palette it loaded: the plain
// frame loop run for count passes against a platform that keeps every frame.
struct SeedFrames {
    Palette palette{};
    std::vector<BackBuffer> frames;
};

SeedFrames seedFrames(uint32_t seed, int count, const std::string& textureFile);
