#include "platform/sdl/surface_present.h"

#include <SDL.h>

#include "frame/colours.h"

namespace {

void mapColours(SurfacePresenter& p, const Palette& palette, const SDL_PixelFormat* format) {
    for (std::size_t k = 0; k < p.colours.size(); ++k)
        p.colours[k] =
            SDL_MapRGB(format, expand6To8(palette[3 * k] & 63), expand6To8(palette[3 * k + 1] & 63),
                       expand6To8(palette[3 * k + 2] & 63));
    p.black = SDL_MapRGB(format, 0, 0, 0);
    p.palette = palette;
    p.format = format->format;
    p.coloursValid = true;
}

// The CRT look's tables for the surface's size and pixel format, the picture where the
// scaler's layout puts it.
void prepareCrt(SurfacePresenter& p, const SDL_PixelFormat* format, Scaler scaler,
                int pictureHeight, int width, int height) {
    const PictureLayout l = layoutPicture(scaler, pictureHeight, width, height);
    const crt::Rect rect{l.x, l.y, l.width, l.height};
    const CrtPixelFormat pixelFormat{format->Rshift, format->Gshift, format->Bshift, format->Amask};
    if (!p.crt) p.crt = std::make_unique<CrtPicture>();
    const CrtPicture& c = *p.crt;
    if (c.width == width && c.height == height && c.picture.x == rect.x &&
        c.picture.y == rect.y && c.picture.width == rect.width &&
        c.picture.height == rect.height && c.format.redShift == pixelFormat.redShift &&
        c.format.greenShift == pixelFormat.greenShift &&
        c.format.blueShift == pixelFormat.blueShift && c.format.opaque == pixelFormat.opaque)
        return;
    prepareCrtPicture(*p.crt, width, height, rect, pixelFormat);
}

} // namespace

void forgetSurface(SurfacePresenter& p) {
    p.keptSurface = nullptr;
    p.keptPixels = nullptr;
}

void useSoftwareWindowSurfaces() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool presentOnSurface(SDL_Window* window, SurfacePresenter& p, const BackBuffer& frame,
                      const Palette& palette, Scaler scaler, Look look, int pictureHeight) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    if (look == Look::sharp) prepareCpuScaler(p.scaler, scaler, pictureHeight, surface->w, surface->h);
    const bool direct = surface->format->BytesPerPixel == 4;
    // Pixels of another size are made as ARGB8888 and converted.
    SDL_PixelFormat* argb = direct ? nullptr : SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    const SDL_PixelFormat* format = direct ? surface->format : argb;
    if (!format) return false;
    if (!p.coloursValid || p.format != format->format || p.palette != palette)
        mapColours(p, palette, format);
    if (look == Look::crt) prepareCrt(p, format, scaler, pictureHeight, surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        if (argb) SDL_FreeFormat(argb);
        return false;
    }
    // SDL's window surface is memory only the program writes (X11's shared memory or an
    // image of its own, a bitmap, a buffer copied to a texture); SDL makes it again when the
    // window's size changes, which comes with a window event. So it holds the last picture
    // while it is the same surface and no window event came since.
    const bool kept = p.keptSurface == surface && p.keptPixels == surface->pixels &&
                      p.keptWidth == surface->w && p.keptHeight == surface->h &&
                      p.keptPitch == surface->pitch;
    PixelArea changed{0, 0, surface->w, surface->h};
    auto scale = [&](uint8_t* pixels, std::ptrdiff_t pitch) {
        if (look == Look::crt) {
            const std::array<uint8_t, 768> rgb = lookColours(palette);
            if (!kept) {
                drawCrtPicture(*p.crt, frame.data(), rgb.data(), pixels, pitch);
                return;
            }
            const crt::Rect area = drawCrtPictureChanges(*p.crt, frame.data(), rgb.data(), pixels, pitch);
            changed = {area.x, area.y, area.width, area.height};
            return;
        }
        if (kept)
            changed = scalePictureChanges(p.scaler, frame.data(), p.colours.data(), p.black, pixels,
                                          pitch);
        else
            scalePicture(p.scaler, frame.data(), p.colours.data(), p.black, pixels, pitch);
    };
    if (direct) {
        scale(static_cast<uint8_t*>(surface->pixels), surface->pitch);
    } else {
        p.converted.resize(static_cast<std::size_t>(surface->w) * surface->h);
        scale(reinterpret_cast<uint8_t*>(p.converted.data()),
              static_cast<std::ptrdiff_t>(surface->w) * 4);
        SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, p.converted.data(),
                          surface->w * 4, surface->format->format, surface->pixels, surface->pitch);
        SDL_FreeFormat(argb);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    p.keptSurface = surface;
    p.keptPixels = surface->pixels;
    p.keptWidth = surface->w;
    p.keptHeight = surface->h;
    p.keptPitch = surface->pitch;
    // The window shows the last picture but where it changed (a window event, an exposed
    // window among them, makes the next picture whole again).
    if (!kept) return SDL_UpdateWindowSurface(window) == 0;
    if (changed.width <= 0 || changed.height <= 0) return true;
    const SDL_Rect rect{changed.x, changed.y, changed.width, changed.height};
    return SDL_UpdateWindowSurfaceRects(window, &rect, 1) == 0;
}
