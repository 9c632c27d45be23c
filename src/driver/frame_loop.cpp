#include "driver/frame_loop.h"

#include <memory>
#include <ostream>

#include "display/back_buffer.h"
#include "display/pcx.h"
#include "driver/texture_warning.h"

void advanceSpin(Spin& spin, RandomState& random) {
    spin.angle += spin.speed;
    if (spin.angle > 360) {
        spin.angle -= 360;
        spin.speed = spin.base + drawRandom(random) % 2;
    }
}

void advanceSpins(Spins& spins, RandomState& random) {
    advanceSpin(spins.x, random);
    advanceSpin(spins.y, random);
    advanceSpin(spins.z, random);
}

void startFrameLoop(Platform& platform, FrameLoopState& state, const FrameLoopConfig& config,
                    std::ostream& err) {
    initScene(state.scene, state.texture.data());
    state.render = RenderState{};
    state.render.clip = ClipWindow{0, 319, 0, 199};
    state.backBuffer.fill(0);
    state.texture.fill(0); // what stays when the file is missing or short: colour 0
    state.palette.fill(0); // and every colour black

    buildAngleTables(state.tables);

    const uint32_t seed = config.seed ? *config.seed : uint32_t{platform.clockMilliseconds()};
    seedRandom(state.random, seed);

    platform.setVideoMode(kModeGraphics);
    loadPcxPalette(config.textureFile.c_str(), state.palette);
    platform.setPalette(state.palette);
    loadPcxTexture(config.textureFile.c_str(), state.texture);
    // Whatever the loaders made of the file is drawn; the warning says what is wrong with it.
    err << textureWarning(config.textureFile, config.textureTried, "running without it");

    Spins& spins = state.spins;
    spins = Spins{};
    spins.x.speed = spins.x.base + drawRandom(state.random) % 2;
    spins.y.speed = spins.y.base + drawRandom(state.random) % 2;
    spins.z.speed = spins.z.base + drawRandom(state.random) % 2;
}

bool runFramePass(Platform& platform, FrameLoopState& state) {
    if (platform.keyWaiting() || !platform.failure().empty()) {
        platform.setVideoMode(kModeText);
        return false;
    }
    clearBackBuffer(state.backBuffer);
    drawScene(state.scene, state.tables, state.render, state.backBuffer, state.spins.x.angle,
              state.spins.y.angle, state.spins.z.angle);
    platform.presentFrame(state.backBuffer);
    resetOrientation(state.scene);
    advanceSpins(state.spins, state.random);
    return true;
}

int runFrameLoop(Platform& platform, const FrameLoopConfig& config, std::ostream& err) {
    // About 150 KB: kept off the stack of whoever calls.
    const auto state = std::make_unique<FrameLoopState>();
    startFrameLoop(platform, *state, config, err);
    while (runFramePass(platform, *state)) {
    }
    return 0;
}
