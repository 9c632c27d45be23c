#pragma once

#include "platform/picture_layout.h"

struct SDL_Renderer;
struct SDL_Texture;

// The intermediate picture of the sharp scalers: a render target, made again only when the
// size it needs changes.
struct GpuScaler {
    SDL_Texture* intermediate = nullptr; // none: it could not be made at this size
    int width = 0, height = 0;           // the size last asked for
};

// Clears the renderer's output to black and draws frame (the 320 x 200 texture) into it as
// layout says. Where the renderer cannot draw into textures, or the intermediate would be too
// large for it, the frame goes straight to the target, nearest-neighbour.
void drawScaled(SDL_Renderer* renderer, SDL_Texture* frame, const PictureLayout& layout,
                GpuScaler& state);

// Gives the intermediate picture back; before its renderer goes.
void releaseGpuScaler(GpuScaler& state);
