/*
 * Makes and frees the OpenGL context of an SDL window, trying 3.3 core before ES 3.0. The
 * framebuffer attributes are SDL's global state, read when a window is created, so they are set
 * before it; profile and version are set just before each attempt.
 */
#include "platform/sdl/gl_context.h"

#include <SDL.h>
#include <epoxy/gl.h>

void askForGlFramebuffer() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool makeGlContext(SDL_Window* window, GlContext& gl, std::string& error, bool esOnly) {
    releaseGlContext(gl);
    struct Version {
        int profile, major, minor;
    };
    for (const Version v :
         {Version{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, Version{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}}) {
        if (esOnly && v.profile != SDL_GL_CONTEXT_PROFILE_ES) continue;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, v.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v.minor);
        gl.context = SDL_GL_CreateContext(window);
        if (gl.context) {
            gl.es = v.profile == SDL_GL_CONTEXT_PROFILE_ES;
            return true;
        }
        // Given an empty error, the first refusal's reason is kept. It stays there even when the
        // second attempt succeeds, so only the return value tells success.
        if (error.empty()) error = SDL_GetError();
    }
    error = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + error;
    return false;
}

void releaseGlContext(GlContext& gl) {
    if (gl.context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl.context));
    // Emptied, so that a second release does nothing.
    gl = GlContext{};
}

std::string glRendererName() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "unknown";
}
