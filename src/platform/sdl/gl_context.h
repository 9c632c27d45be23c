#pragma once

#include <string>

struct SDL_Window;

// The window's OpenGL: the attributes are asked for before a window with SDL_WINDOW_OPENGL is
// made, then a context is made for it, OpenGL 3.3 core where there is one, else OpenGL ES 3.0.
struct GlContext {
    void* context = nullptr; // SDL_GLContext; current once made
    bool es = false;
};

// Before the window: a double-buffered 8-bit RGB framebuffer without depth.
void askForGlFramebuffer();

// A context for the window, made current (esOnly: OpenGL ES 3.0 alone); false with the reason
// in error.
bool makeGlContext(SDL_Window* window, GlContext& gl, std::string& error, bool esOnly = false);

void releaseGlContext(GlContext& gl);

// What GL_RENDERER says of the current context ("unknown" when nothing).
std::string glRendererName();
