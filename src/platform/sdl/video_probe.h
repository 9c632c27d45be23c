#pragma once

#include <string>

// Which path draws the window, and why (for --verbose).
struct VideoProbe {
    bool cpu = false;
    std::string why;
};

// Looks at the renderer SDL would give an accelerated window, on a hidden window of its own:
// the processor's path where there is none, where it is SDL's software renderer, or where it
// is OpenGL whose GL_RENDERER names a renderer on the processor; else the renderer's.
VideoProbe probeVideo();
