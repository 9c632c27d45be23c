#pragma once

#include <cstdint>
#include <string>

#include "look/look.h"
#include "platform/picture_layout.h"

// The window's picture made by OpenGL (3.3 core or ES 3.0, through libepoxy) in the context
// current when these are called: the frame's colours go into a 320 x 200 texture, and a look's
// fragment shader (GLSL ES 3.00, the same text the page gives WebGL2: sharp.frag of
// platform/gpu/shaders, the CRT look's of look/crt_shader.h) draws the whole output from it, the
// picture where the scaler's layout puts it and black around it. Each look's shader is given the
// same uniforms, as far as it declares them:
//   sampler2D u_frame    the frame (texture unit 0), its rows from the top;
//   ivec4 u_picture      the picture's left, top (rows counted from the top), width, height;
//   usampler2D u_columns, u_rows   the sharp look's steps (texture units 1 and 2): for each
//                        column and row of the picture its source lines and weight, as the
//                        processor's scaler makes them (axisSteps), kGpuStepsWide to a row;
//   sampler2D u_beam     the CRT look's beam light (texture unit 3), see crt_beam.h;
//   int u_outputHeight   the output's height, to count rows from the top by gl_FragCoord;
// and writes fragColour.
// The sharp look makes, to the byte, what the processor's scaler (platform/cpu_scaler.h)
// makes; the CRT look what look/crt_picture.h makes, within 2/255.
struct GpuLook {
    unsigned program = 0;
    int frameAt = -1, pictureAt = -1, columnsAt = -1, rowsAt = -1, beamAt = -1; // uniforms
    int outputHeightAt = -1;
};

inline constexpr int kGpuStepsWide = 1024;

struct GpuScaler {
    bool started = false;
    GpuLook looks[2];               // by Look
    unsigned corners = 0;           // the (empty) vertex array the rectangle is drawn with
    unsigned frame = 0;             // 320 x 200 RGBA
    unsigned columns = 0, rows = 0; // the sharp look's steps
    PictureLayout stepsFor;         // the layout they are for
    unsigned beam = 0;              // the CRT look's beam light (platform/gpu/crt_beam.h)
    int beamFor = -1;               // the picture height it is for
};

// Compiles the shaders (es: for an OpenGL ES context, which takes them as they are) and makes
// the frame's texture; false with the reason in error.
bool startGpuScaler(GpuScaler& scaler, bool es, std::string& error);

// The frame to show: 320 x 200 pixels of 4 bytes, red, green, blue and alpha in that order.
void loadGpuFrame(GpuScaler& scaler, const uint32_t* rgba);

// Draws the last frame loaded in the look into the framebuffer target (0: the window's) of
// outputWidth x outputHeight pixels, as layout says.
void drawGpuPicture(GpuScaler& scaler, Look look, const PictureLayout& layout, int outputWidth,
                    int outputHeight, unsigned target = 0);

// Gives back what the scaler made; in its context, before the context goes.
void stopGpuScaler(GpuScaler& scaler);

// A colour as the texture takes it: the 4 bytes R, G, B, 255 in memory, so that a row of them
// is a row of the texture.
uint32_t rgbaInMemory(uint8_t r, uint8_t g, uint8_t b);
