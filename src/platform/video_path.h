#pragma once

#include <array>
#include <string_view>
#include <utility>

// Who makes the window's picture: the graphics renderer (OpenGL, platform/gpu/, which may be a
// graphics processor or a renderer that runs on the processor), or the processor's own scaler
// (platform/cpu_scaler.h), written straight into the window.
enum class VideoPath {
    automatic, // the processor's scaler where OpenGL has no graphics processor behind it
    gpu,
    cpu,
};

inline constexpr std::array<std::pair<std::string_view, VideoPath>, 3> kVideoPathNames = {{
    {"auto", VideoPath::automatic},
    {"gpu", VideoPath::gpu},
    {"cpu", VideoPath::cpu},
}};

// Whether an OpenGL renderer's name (GL_RENDERER) is one that draws on the processor: Mesa's
// llvmpipe and softpipe, its older swrast ("Software Rasterizer"), and the like.
bool isSoftwareRendererName(std::string_view glRenderer);
