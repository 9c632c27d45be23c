#pragma once

#include <string_view>

// The text of a shader of platform/gpu/shaders by its file name ("quad.vert"), built into the
// program; empty for a name there is none of. Each is GLSL ES 3.00, the same text the page
// gives WebGL2.
std::string_view shaderSource(std::string_view name);
