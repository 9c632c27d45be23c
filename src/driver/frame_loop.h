#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "display/buffers.h"
#include "driver/random.h"
#include "driver/scene.h"
#include "math/angle_tables.h"
#include "platform/platform.h"
#include "render/render_types.h"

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

// Everything that lives for the whole run of the frame loop.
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
    std::string textureFile = "s_brivel.pcx";
    std::optional<uint32_t> seed; // none: the clock's milliseconds
    // The places looked at for the texture, named in the warning when it cannot be loaded.
    std::vector<std::string> textureTried{};
};

// Adds the speed to the angle; past 360 the angle wraps by 360 and a new speed is drawn.
void advanceSpin(Spin& spin, RandomState& random);

// Advances X, then Y, then Z, so that the draws of several wraps in one pass come in that order.
void advanceSpins(Spins& spins, RandomState& random);

// Start-up: clip window, angle tables, seed, graphics mode, palette, texture, speeds. The
// state is reset first; a texture file that cannot be loaded is named in a warning on err.
void startFrameLoop(Platform& platform, FrameLoopState& state, const FrameLoopConfig& config,
                    std::ostream& err);

// One pass: key test, then clear, draw, present, reset and advance. Returns false, after
// going back to the text mode, when a keystroke was waiting or the platform has failed.
bool runFramePass(Platform& platform, FrameLoopState& state);

// The demo: start-up, then passes until a keystroke. Returns the exit status, 0.
int runFrameLoop(Platform& platform, const FrameLoopConfig& config, std::ostream& err);
