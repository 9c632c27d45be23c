/*
 * Creates a hidden 1 x 1 OpenGL window and a context in it, reads the renderer's name, then tears
 * both down. A failure to get either one selects the processor's path, with the error as the
 * reason.
 */
#include "platform/sdl/video_probe.h"

#include <SDL.h>

#include <string>

#include "platform/sdl/gl_context.h"
#include "platform/video_path.h"

VideoProbe probeVideo() {
    askForGlFramebuffer();
    SDL_Window* window =
        SDL_CreateWindow("texspin", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) return {true, std::string("no OpenGL window: ") + SDL_GetError()};
    VideoProbe probe;
    GlContext gl;
    std::string error;
    if (!makeGlContext(window, gl, error)) {
        probe = {true, error};
    } else {
        const std::string name = glRendererName();
        const std::string kind = gl.es ? "OpenGL ES" : "OpenGL";
        if (isSoftwareRendererName(name))
            probe = {true, kind + " is " + name + ", on the processor"};
        else
            probe = {false, kind + " is " + name};
    }
    // Runs after a failed makeGlContext too, and before the window the context was made for goes.
    releaseGlContext(gl);
    SDL_DestroyWindow(window);
    return probe;
}
