#include "platform/sdl/video_probe.h"

#include <SDL.h>

#include <cstring>

#include "platform/video_path.h"

namespace {

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

} // namespace

VideoProbe probeVideo() {
    SDL_Window* window = SDL_CreateWindow("texspin", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!window) return {true, std::string("no window to try a renderer on: ") + SDL_GetError()};
    VideoProbe probe;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
        probe = {true, std::string("no accelerated renderer: ") + SDL_GetError()};
    } else if (std::strcmp(info.name, "software") == 0 || (info.flags & SDL_RENDERER_SOFTWARE)) {
        probe = {true, "SDL's renderer is its software one"};
    } else if (std::strncmp(info.name, "opengl", 6) == 0) {
        // The renderer's context is the current one.
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        const std::string gl = name ? reinterpret_cast<const char*>(name) : "unknown";
        if (isSoftwareRendererName(gl))
            probe = {true,
                     "the " + std::string(info.name) + " renderer is " + gl + ", on the processor"};
        else
            probe = {false, "the " + std::string(info.name) + " renderer is " + gl};
    } else {
        probe = {false, "the renderer is " + std::string(info.name)};
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return probe;
}
