// Checks a screenshot of the texspin window (binary PPM, any size, 4:3 picture) taken with
// --scaler NAME against the processor's scaler: the screenshot, sampled at the centres of the
// frame's pixels, shows one of the frames the loop draws for the texture and seed, and every
// pixel of it is the byte the processor's scaler makes of that frame at the screenshot's size.
//
//   picture_check SHOT.ppm TEXTURE SEED MAX_FRAMES sharp|nearest|integer
//
// Exit status 0: the same; 1: not (how many pixels differ, the first few, on stderr); 2: bad
// arguments or input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/colours.h"
#include "frame_match.h"
#include "platform/cpu_scaler.h"
#include "platform/picture_layout.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr
            << "usage: picture_check SHOT.ppm TEXTURE SEED MAX_FRAMES sharp|nearest|integer\n";
        return 2;
    }
    Image shot;
    if (!readPpm(argv[1], shot)) {
        std::cerr << "picture_check: cannot read the screenshot " << argv[1] << '\n';
        return 2;
    }
    const std::map<std::string, Scaler> scalers{
        {"sharp", Scaler::sharp}, {"nearest", Scaler::nearest}, {"integer", Scaler::integer}};
    const auto named = scalers.find(argv[5]);
    if (named == scalers.end()) return 2;
    const Scaler scaler = named->second;

    RecordingPlatform platform;
    auto state = std::make_unique<FrameLoopState>();
    startLoop(platform, *state, argv[2], argv[3]);
    const long maxFrames = std::strtol(argv[4], nullptr, 10);

    // The frame, read at the centres of its pixels.
    const PictureLayout picture = layoutPicture(scaler, 240, shot.width, shot.height);
    std::vector<uint32_t> sampled(std::size_t{kScreenWidth} * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            sampled[static_cast<std::size_t>(y * kScreenWidth + x)] =
                shot.at(picture.x + static_cast<int>((x + 0.5) * picture.width / kScreenWidth),
                        picture.y + static_cast<int>((y + 0.5) * picture.height / kScreenHeight));
    const long matched = findFrame(platform, *state, sampled, maxFrames);
    if (matched < 0) {
        std::cerr << "picture_check: sampled at pixel centres the window shows none of the first "
                  << maxFrames << " frames\n";
        return 1;
    }

    CpuScaler scaled;
    prepareCpuScaler(scaled, scaler, 240, shot.width, shot.height);
    const std::array<uint32_t, 256> colours = argbColours(platform.palette);
    std::vector<uint32_t> made(static_cast<std::size_t>(shot.width) * shot.height);
    scalePicture(scaled, platform.lastFrame().data(), colours.data(), 0xFF000000u,
                 reinterpret_cast<uint8_t*>(made.data()),
                 static_cast<std::ptrdiff_t>(shot.width) * 4);
    long differ = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t want = made[static_cast<std::size_t>(y) * shot.width + x] & 0xFFFFFF;
            const uint32_t got = shot.at(x, y);
            if (got == want) continue;
            if (differ++ < 8)
                std::fprintf(stderr, "picture_check: (%d, %d) is #%06x, the scaler makes #%06x\n",
                             x, y, got, want);
        }
    if (differ > 0) {
        std::fprintf(stderr, "picture_check: %ld of %ld pixels differ (frame %ld)\n", differ,
                     static_cast<long>(made.size()), matched);
        return 1;
    }
    std::printf("picture_check: %dx%d, frame %ld, every pixel the same\n", shot.width, shot.height,
                matched);
    return 0;
}
