#pragma once

#include <string>

// Which path draws the window, and why (for --verbose).
struct VideoProbe {
    bool cpu = false;
    std::string why;
};

// Looks at the OpenGL the window would draw with, on a hidden window of its own: the
// processor's path where there is none or where its GL_RENDERER names a renderer on the
// processor; else OpenGL's.
VideoProbe probeVideo();
