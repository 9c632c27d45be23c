#include "support/seed_frames.h"

#include <memory>

#include "driver/frame_loop.h"
#include "platform/platform.h"

namespace {

struct KeepingPlatform final : Platform {
    KeepingPlatform(SeedFrames& kept, int count) : out(kept), left(count) {}
    void enterMode(uint8_t) override {}
    void setPalette(const Palette& palette) override { out.palette = palette; }
    void presentFrame(const BackBuffer& frame) override {
        out.frames.push_back(frame);
        --left;
    }
    bool keyWaiting() override { return left <= 0; }
    uint16_t clockMilliseconds() override { return 0; }

    SeedFrames& out;
    int left;
};

} // namespace

SeedFrames seedFrames(uint32_t seed, int count, const std::string& textureFile) {
    SeedFrames result;
    KeepingPlatform platform(result, count);
    const auto state = std::make_unique<FrameLoopState>();
    FrameLoopConfig config;
    config.textureFile = textureFile.c_str();
    config.seed = seed;
    runFrameLoop(platform, *state, config);
    return result;
}
