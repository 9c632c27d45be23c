#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/buffers.h"
#include "driver/frame_loop.h"
#include "platform/platform.h"

// The frames the demo presents for a seed, with the committed texture and its palette.
struct SeedFrames {
    Palette palette{};
    std::vector<BackBuffer> frames;
};

inline SeedFrames seedFrames(uint32_t seed, int count) {
    struct Keeper final : Platform {
        SeedFrames* out;
        int left;
        Keeper(SeedFrames* o, int n) : out(o), left(n) {}
        void setVideoMode(uint8_t) override {}
        void setPalette(const Palette& p) override { out->palette = p; }
        void presentFrame(const BackBuffer& f) override {
            out->frames.push_back(f);
            --left;
        }
        bool keyWaiting() override { return left <= 0; }
        uint16_t clockMilliseconds() override { return 0; }
    };
    SeedFrames result;
    Keeper platform(&result, count);
    auto state = std::make_unique<FrameLoopState>();
    FrameLoopConfig config;
    config.textureFile = TEXSPIN_SOURCE_DIR "/assets/s_brivel.pcx";
    config.seed = seed;
    std::ostringstream quiet;
    startFrameLoop(platform, *state, config, quiet);
    while (runFramePass(platform, *state)) {
    }
    return result;
}
