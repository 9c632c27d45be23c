/*
 * Runs the demo from start-up to a waiting key or a platform failure, with everything kept in the
 * caller's FrameLoopState. Start-up has to come first, since it fills the tables, texture and
 * speeds that the passes read. A pass draws and presents at the current angles and then advances
 * them, so the first picture shows all three at 0.
 */
#include "driver/frame_loop.h"

#include "frame/back_buffer.h"
#include "image/pcx.h"

void advanceSpin(Spin& spin, RandomState& random) {
    spin.angle += spin.speed;
    // Exactly 360 is kept: 357 + 3 stays 360, while 358 + 3 = 361 becomes 1 and draws a new speed.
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

void startFrameLoop(Platform& platform, FrameLoopState& state, const FrameLoopConfig& config) {
    // The scene keeps a pointer into state.texture, so the texels loaded further down are seen
    // without setting it again.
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
    loadPcxPalette(config.textureFile, state.palette);
    platform.setPalette(state.palette);
    loadPcxTexture(config.textureFile, state.texture);

    Spins& spins = state.spins;
    // Brings back the bases 3, 2 and 2; the draws below then give X 3 or 4, and Y and Z 2 or 3.
    spins = Spins{};
    spins.x.speed = spins.x.base + drawRandom(state.random) % 2;
    spins.y.speed = spins.y.base + drawRandom(state.random) % 2;
    spins.z.speed = spins.z.base + drawRandom(state.random) % 2;
}

void drawFrame(FrameLoopState& state, int32_t spinX, int32_t spinY, int32_t spinZ,
               DrawPath path) {
    clearBackBuffer(state.backBuffer);
    drawScene(state.scene, state.tables, state.render, state.backBuffer, spinX, spinY, spinZ,
              path);
    resetOrientation(state.scene);
}

bool runFramePass(Platform& platform, FrameLoopState& state, DrawPath path) {
    if (platform.keyWaiting() || !platform.failure().empty()) {
        platform.setVideoMode(kModeText);
        return false;
    }
    drawFrame(state, state.spins.x.angle, state.spins.y.angle, state.spins.z.angle, path);
    platform.presentFrame(state.backBuffer);
    advanceSpins(state.spins, state.random);
    return true;
}

int runFrameLoop(Platform& platform, FrameLoopState& state, const FrameLoopConfig& config) {
    startFrameLoop(platform, state, config);
    while (runFramePass(platform, state)) {
    }
    return 0;
}
