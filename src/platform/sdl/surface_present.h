#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/buffers.h"
#include "look/crt_picture.h"
#include "look/look.h"
#include "platform/cpu_scaler.h"

struct SDL_Window;
struct SDL_PixelFormat;
struct SDL_Surface;

// The processor's path: the picture made by the processor's scaler straight into the
// window's own pixels (SDL's window surface; on X11 shared memory), no renderer involved.
struct SurfacePresenter {
    CpuScaler scaler;
    std::unique_ptr<CrtPicture> crt; // the CRT look's tables, made when it is first shown
    std::array<uint32_t, 256> colours{}; // the palette in the surface's pixel format
    uint32_t black = 0;
    Palette palette{};
    uint32_t format = 0; // the surface's, that colours are for; 0: none yet
    bool coloursValid = false;
    std::vector<uint32_t> converted; // for a surface not of 4 bytes a pixel
    // The surface the last picture went into, while it holds that picture untouched: then
    // only the pixels whose source pixels changed are written again.
    const SDL_Surface* keptSurface = nullptr;
    const void* keptPixels = nullptr;
    int keptWidth = 0, keptHeight = 0, keptPitch = 0;
};

// Makes SDL give windows a surface in memory, never one drawn by a renderer; before the first
// window surface.
void useSoftwareWindowSurfaces();

// The window's surface may no longer hold the last picture (it was drawn over, or the window
// changed: any window event): the next present writes every pixel.
void forgetSurface(SurfacePresenter& presenter);

// Shows frame (palette indices) in palette's colours, scaled as scaler says for a picture
// pictureHeight rows tall, filling the window, in the look. False, with SDL's error, when the window has no
// surface.
bool presentOnSurface(SDL_Window* window, SurfacePresenter& presenter, const BackBuffer& frame,
                      const Palette& palette, Scaler scaler, Look look, int pictureHeight);
