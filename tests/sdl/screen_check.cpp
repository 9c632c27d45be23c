// Checks a screenshot of the texspin window (binary PPM, 960 x 720, the default window) against
// the frames that the frame loop draws for the same texture and seed: the picture must be one
// of those frames, stretched to 4:3 by nearest-neighbour scaling, in the palette's colours, with
// the square showing.
//
//   screen_check SHOT.ppm TEXTURE SEED MAX_FRAMES [any]
//
// With "any" the frame may show the square at any angle, edge-on too.
//
// Exit status 0: matched; 1: no match (the reason on stderr); 2: bad arguments or input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame_match.h"

namespace {

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;

} // namespace

int main(int argc, char** argv) {
    const bool anyAngle = argc == 6 && std::string(argv[5]) == "any";
    if (argc != 5 && !anyAngle) {
        std::cerr << "usage: screen_check SHOT.ppm TEXTURE SEED MAX_FRAMES [any]\n";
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
    startLoop(platform, *state, argv[2], argv[3]);
    const long maxFrames = std::strtol(argv[4], nullptr, 10);

    // Every pixel of the window shows one of the palette's colours.
    const std::set<uint32_t> colours = paletteColours(platform.palette);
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

    const long k = findFrame(platform, *state, sampled, maxFrames);
    if (k < 0) {
        std::cerr << "screen_check: the window shows none of the first " << maxFrames
                  << " frames at 4:3\n";
        return 1;
    }

    // The square: pixels other than colour 0 around the centre of the frame.
    int covered = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 120; x < 200; ++x)
            covered += platform.lastFrame()[static_cast<std::size_t>(y * kScreenWidth + x)] != 0;
    if (covered < 1000 && !anyAngle) {
        std::cerr << "screen_check: frame " << k << " shows no square (" << covered
                  << " pixels near the centre)\n";
        return 1;
    }
    std::cout << "screen_check: the window shows frame " << k << '\n';
    return 0;
}
