// What the window checkers share: the screenshot as read from a binary PPM, the colours the
// palette stands for, and the frame loop run without a window to find the frame a screenshot
// shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "driver/frame_loop.h"
#include "image/png_writer.h"
#include "support/frame_keeper.h"

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB
    uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};

inline bool readPpm(const std::string& path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    if (!in || magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0)
        return false;
    in.get();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return false;
    image.rgb.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] =
            uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return true;
}

inline uint32_t colourOf(const Palette& palette, uint8_t index) {
    const auto k = std::size_t{index} * 3;
    return uint32_t{expand6To8(palette[k] & 63)} << 16 |
           uint32_t{expand6To8(palette[k + 1] & 63)} << 8 | expand6To8(palette[k + 2] & 63);
}

// Keeps the palette and the last frame; never reports a key.
struct RecordingPlatform final : FrameKeeper {
    RecordingPlatform() { keepEvery = false; }
};

// Starts the frame loop as texspin does for the texture file and the seed (in decimal).
inline void startLoop(RecordingPlatform& platform, FrameLoopState& state, const char* texture,
                      const char* seed) {
    FrameLoopConfig config;
    config.textureFile = texture;
    config.seed = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    startFrameLoop(platform, state, config);
}

// The colours of the palette's 256 entries.
inline std::set<uint32_t> paletteColours(const Palette& palette) {
    std::set<uint32_t> colours;
    for (int k = 0; k < 256; ++k) colours.insert(colourOf(palette, static_cast<uint8_t>(k)));
    return colours;
}

// Runs passes of the loop until the frame, in the palette's colours, is sampled (one colour a
// frame pixel, row by row) or maxFrames passes are done. Returns the number of the frame that
// matched, which is then platform.lastFrame(); -1 when none did.
inline long findFrame(RecordingPlatform& platform, FrameLoopState& state,
                      const std::vector<uint32_t>& sampled, long maxFrames) {
    for (long k = 0; k < maxFrames; ++k) {
        runFramePass(platform, state);
        bool same = true;
        for (std::size_t i = 0; same && i < sampled.size(); ++i)
            same = sampled[i] == colourOf(platform.palette, platform.lastFrame()[i]);
        if (same) return k;
    }
    return -1;
}
