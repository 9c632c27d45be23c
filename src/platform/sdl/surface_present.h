#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/buffers.h"
#include "platform/picture_scaler.h"

struct SDL_Window;
struct SDL_PixelFormat;

// The processor's path: the picture made by the processor's scaler straight into the
// window's own pixels (SDL's window surface; on X11 shared memory), no renderer involved.
struct SurfacePresenter {
    PictureScaler scaler;
    std::array<uint32_t, 256> colours{}; // the palette in the surface's pixel format
    uint32_t black = 0;
    Palette palette{};
    uint32_t format = 0; // the surface's, that colours are for; 0: none yet
    bool coloursValid = false;
    std::vector<uint32_t> converted; // for a surface not of 4 bytes a pixel
};

// Makes SDL give windows a surface in memory, never one drawn by a renderer; before the first
// window surface.
void useSoftwareWindowSurfaces();

// Shows frame (palette indices) in palette's colours, scaled as scaler says for a picture
// pictureHeight rows tall, filling the window. False, with SDL's error, when the window has no
// surface.
bool presentOnSurface(SDL_Window* window, SurfacePresenter& presenter, const BackBuffer& frame,
                      const Palette& palette, Scaler scaler, int pictureHeight);
