#pragma once

// The demo's frame loop, free of streams, strings and the heap, so that every entry point (the
// DOS one too) runs this same code against its platform.
#include <cstdint>
#include <optional>

#include "driver/random.h"
#include "driver/scene.h"
#include "frame/buffers.h"
#include "math/angle_tables.h"
#include "platform/platform.h"
#include "render/render_types.h"

// The file name the demo reads from the current folder.
inline constexpr const char* kTextureName = "s_brivel.pcx";

// One spin angle in whole degrees, the degrees it grows by per frame, and the base that a
// newly drawn speed is built on (speed = base + draw mod 2).
struct Spin {
    int32_t angle = 0;
    int32_t speed = 0;
    int32_t base = 0;
};

struct Spins {
    Spin x{0, 0, 3};
    Spin y{0, 0, 2};
    Spin z{0, 0, 2};
};

// Everything that lives for the whole run of the frame loop (about 150 KB).
struct FrameLoopState {
    AngleTables tables;
    Scene scene;
    RenderState render;
    BackBuffer backBuffer{};
    Texture texture{};
    Palette palette{};
    Spins spins;
    RandomState random;
};

struct FrameLoopConfig {
    const char* textureFile = kTextureName; // passed unchanged to both loaders
    std::optional<uint32_t> seed;           // none: the clock's milliseconds
};

// Adds the speed to the angle; past 360 the angle wraps by 360 and a new speed is drawn.
void advanceSpin(Spin& spin, RandomState& random);

// Advances X, then Y, then Z, so that the draws of several wraps in one pass come in that order.
void advanceSpins(Spins& spins, RandomState& random);

// Start-up: clip window, angle tables, seed, graphics mode, palette, texture, speeds. The
// state is reset first. Whatever the loaders make of the file is drawn; telling the user what
// is wrong with it is the caller's.
void startFrameLoop(Platform& platform, FrameLoopState& state, const FrameLoopConfig& config);

// Draws the scene at the spin angles into state.backBuffer as a pass does (cleared first), by
// the loops of path, and puts the orientation back.
void drawFrame(FrameLoopState& state, int32_t spinX, int32_t spinY, int32_t spinZ,
               DrawPath path = DrawPath::fast);

// One pass: key test, then clear, draw, present, reset and advance. Returns false, after
// going back to the text mode, when a keystroke was waiting or the platform has failed.
bool runFramePass(Platform& platform, FrameLoopState& state, DrawPath path = DrawPath::fast);

// The demo: start-up, then passes until a keystroke. Returns the exit status, 0.
int runFrameLoop(Platform& platform, FrameLoopState& state, const FrameLoopConfig& config);
