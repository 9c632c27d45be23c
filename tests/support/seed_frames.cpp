/*
 * Runs the frame loop against a FrameKeeper and hands over the palette and the frames it kept.
 */
#include "support/seed_frames.h"

#include <memory>
#include <utility>

#include "driver/frame_loop.h"
#include "support/frame_keeper.h"

SeedFrames seedFrames(uint32_t seed, int count, const std::string& textureFile) {
    FrameKeeper platform;
    // A negative count becomes 0 rather than wrapping to a huge std::size_t.
    platform.keyAfter = count > 0 ? static_cast<std::size_t>(count) : 0;
    const auto state = std::make_unique<FrameLoopState>();
    FrameLoopConfig config;
    config.textureFile = textureFile.c_str();
    config.seed = seed;
    runFrameLoop(platform, *state, config);
    return SeedFrames{platform.palette, std::move(platform.frames)};
}
