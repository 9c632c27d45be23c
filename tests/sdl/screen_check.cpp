// Checks a screenshot of the texspin window (binary PPM, 960 x 720, the default window) against
// the frames that the frame loop draws for the same texture and seed: the picture must be one
// of those frames, stretched to 4:3 by nearest-neighbour scaling, in the palette's colours, with
// the square showing.
//
//   screen_check SHOT.ppm TEXTURE SEED MAX_FRAMES
//
// Exit status 0: matched; 1: no match (the reason on stderr); 2: bad arguments or input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/png_writer.h"
#include "driver/frame_loop.h"

namespace {

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB
};

bool readPpm(const std::string& path, Image& image) {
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

uint32_t colourOf(const Palette& palette, uint8_t index) {
    const auto k = std::size_t{index} * 3;
    return uint32_t{expand6To8(palette[k] & 63)} << 16 |
           uint32_t{expand6To8(palette[k + 1] & 63)} << 8 | expand6To8(palette[k + 2] & 63);
}

// Keeps the palette and the last frame; never reports a key.
struct RecordingPlatform final : Platform {
    void setVideoMode(uint8_t) override {}
    void setPalette(const Palette& p) override { palette = p; }
    void presentFrame(const BackBuffer& f) override { frame = f; }
    bool keyWaiting() override { return false; }
    uint16_t clockMilliseconds() override { return 0; }
    Palette palette{};
    BackBuffer frame{};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: screen_check SHOT.ppm TEXTURE SEED MAX_FRAMES\n";
        return 2;
    }
    Image shot;
    if (!readPpm(argv[1], shot)) {
        std::cerr << "screen_check: cannot read the screenshot " << argv[1] << '\n';
        return 2;
    }
    if (shot.width != kWindowWidth || shot.height != kWindowHeight) {
        std::cerr << "screen_check: the window is " << shot.width << "x" << shot.height << ", not "
                  << kWindowWidth << "x" << kWindowHeight << '\n';
        return 1;
    }

    RecordingPlatform platform;
    auto state = std::make_unique<FrameLoopState>();
    FrameLoopConfig config;
    config.textureFile = argv[2];
    config.seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const long maxFrames = std::strtol(argv[4], nullptr, 10);
    startFrameLoop(platform, *state, config, std::cerr);

    // Every pixel of the window shows one of the palette's colours.
    std::set<uint32_t> colours;
    for (int k = 0; k < 256; ++k)
        colours.insert(colourOf(platform.palette, static_cast<uint8_t>(k)));
    for (std::size_t i = 0; i < shot.rgb.size(); ++i)
        if (!colours.count(shot.rgb[i])) {
            std::fprintf(stderr, "screen_check: pixel (%zu, %zu) is #%06x, not a palette colour\n",
                         i % kWindowWidth, i / kWindowWidth, shot.rgb[i]);
            return 1;
        }

    // Frame pixel (x, y) covers window columns 3x..3x+2 and rows 3.6y..3.6y+3.6: its centre is
    // clear of every rounding of the band edges.
    std::vector<uint32_t> sampled(std::size_t{kScreenWidth} * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            sampled[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] =
                shot.rgb[static_cast<std::size_t>((36 * y + 18) / 10) * kWindowWidth +
                         static_cast<std::size_t>(3 * x + 1)];

    for (long k = 0; k < maxFrames; ++k) {
        runFramePass(platform, *state);
        bool same = true;
        for (std::size_t i = 0; same && i < sampled.size(); ++i)
            same = sampled[i] == colourOf(platform.palette, platform.frame[i]);
        if (!same) continue;

        // The square: pixels other than colour 0 around the centre of the frame.
        int covered = 0;
        for (int y = 60; y < 140; ++y)
            for (int x = 120; x < 200; ++x)
                covered += platform.frame[static_cast<std::size_t>(y * kScreenWidth + x)] != 0;
        if (covered < 1000) {
            std::cerr << "screen_check: frame " << k << " shows no square (" << covered
                      << " pixels near the centre)\n";
            return 1;
        }
        std::cout << "screen_check: the window shows frame " << k << '\n';
        return 0;
    }
    std::cerr << "screen_check: the window shows none of the first " << maxFrames
              << " frames at 4:3\n";
    return 1;
}
