/*
 * Moves and sizes the X window directly through Xlib, but only once SDL reports an X11 window and
 * no client owns the screen's window manager selection.
 */
#include "platform/sdl/x11_placement.h"

#include <SDL.h>

#if defined(TEXSPIN_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>
#endif

void placeWithoutWindowManager(SDL_Window* window, const SDL_Rect& windowed) {
#if defined(TEXSPIN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version to know which layout of info the caller was built
    // with.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    // A window manager owns the selection WM_Sn of the screen it manages.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None) return;
    // In full screen the display's bounds overwrite this; if they can't be had, the window stays
    // put.
    SDL_Rect place = windowed;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) &&
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &place) != 0)
        return;
    if (place.w <= 0 || place.h <= 0) return;
    XMoveResizeWindow(display, info.info.x11.window, place.x, place.y,
                      static_cast<unsigned>(place.w), static_cast<unsigned>(place.h));
    // Xlib buffers requests; this sends the move now.
    XFlush(display);
#else
    (void)window;
    (void)windowed;
#endif
}
