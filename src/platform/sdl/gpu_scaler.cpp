/*
 * Draws the frame texture into the renderer's output in up to two steps: enlarged by whole factors
 * into a cached target texture, then stretched from there to the layout's rectangle. The cache in
 * GpuScaler is keyed by size and lasts from call to call; without it the frame is stretched
 * directly.
 */
#include "platform/sdl/gpu_scaler.h"

#include <SDL.h>

#include "frame/buffers.h"

namespace {

// The intermediate picture for the layout; nullptr when there can be none.
SDL_Texture* intermediateFor(SDL_Renderer* renderer, const PictureLayout& layout,
                             GpuScaler& state) {
    if (layout.factorX <= 0 || layout.factorY <= 0) return nullptr;
    const int width = kScreenWidth * layout.factorX, height = kScreenHeight * layout.factorY;
    // Factors 3 and 3 need 960 x 600. A null intermediate is returned here too, so a size that
    // failed is not tried again each frame.
    if (state.width == width && state.height == height) return state.intermediate;
    releaseGpuScaler(state);
    state.width = width; // tried once per size, also when it cannot be made
    state.height = height;

    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return nullptr;
    // A maximum of 0 sets no limit here.
    if ((info.max_texture_width > 0 && width > info.max_texture_width) ||
        (info.max_texture_height > 0 && height > info.max_texture_height))
        return nullptr;
    state.intermediate = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
    if (!state.intermediate) return nullptr;
    // Linear filtering acts when this texture is the source, in the second copy.
    SDL_SetTextureScaleMode(state.intermediate, SDL_ScaleModeLinear);
    return state.intermediate;
}

} // namespace

void drawScaled(SDL_Renderer* renderer, SDL_Texture* frame, const PictureLayout& layout,
                GpuScaler& state) {
    const SDL_Rect target{layout.x, layout.y, layout.width, layout.height};
    SDL_Texture* intermediate = intermediateFor(renderer, layout, state);
    // Whole factors up, nearest-neighbour (the frame texture's own scale mode).
    if (intermediate && SDL_SetRenderTarget(renderer, intermediate) == 0) {
        SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        // Back to the output first, or the clear below would wipe the enlarged picture.
        SDL_SetRenderTarget(renderer, nullptr);
    } else {
        intermediate = nullptr;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, intermediate ? intermediate : frame, nullptr, &target);
}

void releaseGpuScaler(GpuScaler& state) {
    if (state.intermediate) SDL_DestroyTexture(state.intermediate);
    state = GpuScaler{};
}
