/*
 * Draws a single frame from state built anew on each call, so no orientation or table carries over
 * between calls.
 */
#include "driver/single_frame.h"

#include <memory>

#include "driver/scene.h"
#include "frame/back_buffer.h"

namespace {

// Everything one frame needs besides the texture and the frame itself.
struct FrameState {
    AngleTables tables;
    Scene scene;
    RenderState render;
};

} // namespace

void renderSingleFrame(const Texture& texture, int32_t spinX, int32_t spinY, int32_t spinZ,
                       BackBuffer& frame) {
    const auto state = std::make_unique<FrameState>();
    buildAngleTables(state->tables);
    // The scene only points at the texels, so texture has to stay alive until drawScene returns.
    initScene(state->scene, texture.data());
    clearBackBuffer(frame);
    drawScene(state->scene, state->tables, state->render, frame, spinX, spinY, spinZ);
    resetOrientation(state->scene);
}
