#pragma once

#include <string>

// The CRT look's fragment shader (crt.frag) with the model's constants from crt_model.h put
// before it. Its inputs: the uniforms u_frame (the frame's colours, 320 x 200, row 0 on top,
// RGBA8), u_picture (the picture's rectangle: x, y from the output's top-left corner,
// width, height, in device pixels) and u_outputHeight; it writes fragColour.
enum class ShaderDialect {
    es300,  // GLSL ES 3.00: WebGL2, OpenGL ES 3
    core330 // GLSL 3.30 core: desktop OpenGL 3.3
};

std::string crtFragmentShader(ShaderDialect dialect);

// The text of crt.frag as it was at build time, without the lines put before it.
extern const char* const kCrtFragmentText;
