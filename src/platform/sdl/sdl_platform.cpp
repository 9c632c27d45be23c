#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "frame/colours.h"
#include "platform/clock.h"
#include "platform/gpu/gpu_scaler.h"
#include "platform/pacing.h"
#include "platform/picture_layout.h"
#include "platform/platform.h"
#include "platform/sdl/gl_context.h"
#include "platform/sdl/surface_present.h"
#include "platform/sdl/video_probe.h"
#include "platform/sdl/x11_placement.h"
#include "platform/stop_signals.h"

namespace {

// Keys that put nothing into the BIOS keyboard buffer of a DOS PC: the modifiers, the
// lock keys, Pause and Print Screen.
bool producesNoKeystroke(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_UNKNOWN:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_PRINTSCREEN:
        return true;
    default:
        return false;
    }
}

bool isAltEnter(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    return (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

// The keys of explore mode, by the key's meaning in the keyboard layout.
InputKey exploreKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
        return InputKey::pause;
    case SDLK_RIGHT:
        return InputKey::forward;
    case SDLK_LEFT:
        return InputKey::back;
    case SDLK_LEFTBRACKET:
        return InputKey::slower;
    case SDLK_RIGHTBRACKET:
        return InputKey::faster;
    case SDLK_0:
    case SDLK_KP_0:
        return InputKey::normal;
    case SDLK_m:
        return InputKey::mapping;
    case SDLK_o:
        return InputKey::outline;
    case SDLK_r:
        return InputKey::restart;
    case SDLK_ESCAPE:
    case SDLK_q:
        return InputKey::end;
    default:
        return InputKey::none;
    }
}

void setWindowIcon(SDL_Window* window, const uint8_t* pixels, int size) {
    if (!pixels || size <= 0) return;
    // SDL only reads the pixels, and copies them before the surface goes.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), size, size,
                                                           32, 4 * size, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return; // no icon is no reason to stop
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Drivers that show nothing to anyone: a run on them is only wanted when asked for by name.
bool isInvisibleDriver(const char* name) {
    return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
           std::strcmp(name, "evdev") == 0; // the dummy display with raw keyboard input
}

// Starts SDL's video on the first driver that reaches a display. A driver named in
// SDL_VIDEODRIVER is used as it is; otherwise the invisible ones are never tried, and nor is
// Wayland without XDG_RUNTIME_DIR, where it cannot connect and only prints a complaint.
bool initVideo(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT and SIGTERM are handled by us
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || isInvisibleDriver(name)) continue;
        if (std::strcmp(name, "wayland") == 0 && !(runtimeDir && *runtimeDir)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        if (error.empty()) error = SDL_GetError();
    }
    if (error.empty()) error = "no video driver";
    return false;
}

// What a failed start was meant to reach, named as the user set it, with SDL's reason.
std::string noDisplayMessage(const std::string& reason) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen)
        return "cannot start the video driver '" + std::string(chosen) + "' (" + reason + ")";
    std::string named;
    if (const char* x11 = SDL_getenv("DISPLAY"); x11 && *x11)
        named = "the display '" + std::string(x11) + "'";
    if (const char* wayland = SDL_getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        named +=
            (named.empty() ? "" : " or ") + std::string("the Wayland display '") + wayland + "'";
    if (named.empty()) return "no display to open a window on (DISPLAY is not set: " + reason + ")";
    return "cannot open " + named + " (" + reason + ")";
}

} // namespace

bool startSdlVideo(std::string& error) {
    std::string reason;
    if (initVideo(reason)) return true;
    SDL_Quit();
    error = noDisplayMessage(reason);
    return false;
}

void stopSdlVideo() {
    SDL_Quit();
}

SdlPlatform::SdlPlatform(const SdlWindowSettings& windowSettings) : settings(windowSettings) {}

SdlPlatform::~SdlPlatform() {
    closeWindow();
}

void SdlPlatform::enterMode(uint8_t mode) {
    if (mode == kModeGraphics) {
        if (!window) openWindow();
        if (drawing) showBlack();
    } else {
        closeWindow();
    }
}

void SdlPlatform::setPalette(const Palette& palette) {
    shownPalette = palette;
    for (std::size_t k = 0; k < rgba.size(); ++k)
        rgba[k] = rgbaInMemory(expand6To8(palette[3 * k] & 63), expand6To8(palette[3 * k + 1] & 63),
                               expand6To8(palette[3 * k + 2] & 63));
}

void SdlPlatform::presentFrame(const BackBuffer& frame) {
    if (!drawing) return;
    const PresentPlan plan = planPresent(pacing, PaceClock::now());
    if (!plan.present) return; // a newer frame is due by the next refresh
    if (cpuPath) {
        shown = frame;
        frameShown = true;
        std::this_thread::sleep_until(plan.at);
        draw();
        presentReturned(pacing, PaceClock::now());
        return;
    }
    for (std::size_t i = 0; i < frame.size(); ++i) frameColours[i] = rgba[frame[i]];
    loadGpuFrame(gpu, frameColours.data());
    frameShown = true;
    std::this_thread::sleep_until(plan.at);
    draw();
    presentReturned(pacing, PaceClock::now());
}

bool SdlPlatform::keyWaiting() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    return keySeen || stopSignalReceived() != 0;
}

uint16_t SdlPlatform::clockMilliseconds() {
    return timeOfDayMilliseconds();
}

bool SdlPlatform::nextInput(InputEvent& event) {
    inputWanted = true;
    if (inputs.empty()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }
    if (!inputs.empty()) {
        event = inputs.front();
        inputs.pop_front();
        return true;
    }
    if (closed || stopSignalReceived() != 0) {
        event = InputEvent{};
        event.kind = InputEvent::Kind::quit;
        return true;
    }
    return false;
}

bool SdlPlatform::nextCaptureKey(InputKey& key) {
    if (captureKeys.empty()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }
    if (captureKeys.empty()) return false;
    key = captureKeys.front();
    captureKeys.pop_front();
    return true;
}

void SdlPlatform::setLook(Look look) {
    if (settings.look == look) return;
    settings.look = look;
    forgetSurface(surface); // every pixel changes
    if (drawing && frameShown) draw();
}

void SdlPlatform::setStatus(const std::string& text) {
    if (window) SDL_SetWindowTitle(window, text.c_str());
}

void SdlPlatform::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        keySeen = closed = true;
        break;
    case SDL_WINDOWEVENT:
        forgetSurface(surface);
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) keySeen = closed = true;
        // A window manager can take the window in and out of full screen too.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            showPointerUnlessFullscreen();
            // The picture is drawn only with frames: at 0 or few passes a second the window
            // shows the last one again at its new size at once.
            if (drawing && frameShown) draw();
        }
        break;
    case SDL_KEYDOWN:
        if (isAltEnter(event.key)) {
            if (!event.key.repeat) toggleFullscreen();
        } else if (!captureKey(event.key) && !producesNoKeystroke(event.key.keysym.scancode)) {
            keySeen = true;
            report(event);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        report(event);
        break;
    default:
        break;
    }
}

// Explore mode's input, once it has been asked for. Drags are told in frame pixels: the
// picture's width in the window is 320 of them.
void SdlPlatform::report(const SDL_Event& event) {
    if (!inputWanted || inputs.size() >= 256) return;
    InputEvent e;
    switch (event.type) {
    case SDL_KEYDOWN:
        e.key = exploreKey(event.key.keysym.sym);
        if (e.key == InputKey::none) return;
        e.repeat = event.key.repeat != 0;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return;
        e.kind = InputEvent::Kind::pointerDown;
        dragging = true;
        dragPixelsX = dragPixelsY = dragToldX = dragToldY = 0;
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !dragging) return;
        e.kind = InputEvent::Kind::pointerUp;
        dragging = false;
        break;
    case SDL_MOUSEMOTION: {
        if (!dragging || !window) return;
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        const int pictureHeight = settings.squarePixels ? kScreenHeight : kMonitorPictureHeight;
        // The picture's width in window coordinates, as letterboxed.
        const int64_t across =
            std::max(1, letterbox(width, height, kScreenWidth, pictureHeight).width);
        dragPixelsX += event.motion.xrel;
        dragPixelsY += event.motion.yrel;
        const int64_t unitsX = dragPixelsX * kScreenWidth * kDragUnitsPerPixel / across;
        const int64_t unitsY = dragPixelsY * kScreenWidth * kDragUnitsPerPixel / across;
        e.kind = InputEvent::Kind::drag;
        e.dx = static_cast<int32_t>(unitsX - dragToldX);
        e.dy = static_cast<int32_t>(unitsY - dragToldY);
        dragToldX = unitsX;
        dragToldY = unitsY;
        if (e.dx == 0 && e.dy == 0) return;
        break;
    }
    case SDL_MOUSEWHEEL:
        e.kind = InputEvent::Kind::wheel;
        e.dy = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (e.dy == 0) return;
        break;
    default:
        return;
    }
    inputs.push_back(e);
}

// Ctrl+F5 and Print Screen: the screenshot key; Ctrl+F7: the recording key; Ctrl+F6: the look
// key. True for those
// keys, which are then no keystroke; a key held down counts once.
bool SdlPlatform::captureKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    InputKey capture = InputKey::none;
    if (code == SDL_SCANCODE_PRINTSCREEN || (ctrl && code == SDL_SCANCODE_F5))
        capture = InputKey::screenshot;
    else if (ctrl && code == SDL_SCANCODE_F7)
        capture = InputKey::recording;
    else if (ctrl && code == SDL_SCANCODE_F6)
        capture = InputKey::look;
    if (capture == InputKey::none) return false;
    if (!key.repeat && captureKeys.size() < 256) captureKeys.push_back(capture);
    return true;
}

void SdlPlatform::openWindow() {
    choosePath();
    if (!createWindow(!cpuPath)) return fail("cannot open a window");
    const int fps = settings.fps.value_or(kDefaultFps);
    pacing = Pacing{};
    if (cpuPath && !SDL_GetWindowSurface(window)) {
        if (settings.video != VideoPath::automatic) return fail("cannot draw into the window");
        // No pixels in memory for this window: OpenGL after all, in a window made for it.
        if (settings.verbose)
            std::fprintf(stderr,
                         "texspin: the window has no surface (%s): the graphics renderer "
                         "draws it\n",
                         SDL_GetError());
        cpuPath = false;
        SDL_DestroyWindow(window);
        window = nullptr;
        if (!createWindow(true)) return fail("cannot open a window");
    }
    if (cpuPath) {
        surface = SurfacePresenter{};
        if (fps > 0) startSelfPacing(pacing, fps); // no vsync: the demo's own clock
    } else if (!openRenderer(fps)) {
        return;
    }
    drawing = true;
}

// The window, centred, at the size and in the place asked for; withGl: one OpenGL draws in.
bool SdlPlatform::createWindow(bool withGl) {
    const int pictureHeight = settings.squarePixels ? kScreenHeight : kMonitorPictureHeight;
    int scale = settings.scale > 0 ? settings.scale : 3;
    // The largest whole multiple up to the one asked for that fits the display's usable area
    // (without its panels and docks); the window opens on the first display, centred.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const int fitting =
            std::max(1, std::min({scale, usable.w / kScreenWidth, usable.h / pictureHeight}));
        if (fitting < scale && settings.scale > 0 && !settings.fullscreen)
            std::fprintf(stderr,
                         "texspin: a window of %dx%d does not fit the display (%dx%d usable): "
                         "it opens at %dx%d\n",
                         scale * kScreenWidth, scale * pictureHeight, usable.w, usable.h,
                         fitting * kScreenWidth, fitting * pictureHeight);
        scale = fitting;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (withGl) {
        flags |= SDL_WINDOW_OPENGL;
        askForGlFramebuffer();
    }
    window = SDL_CreateWindow("texspin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              scale * kScreenWidth, scale * pictureHeight, flags);
    if (!window) return false;
    setWindowIcon(window, settings.iconPixels, settings.iconSize);
    showPointerUnlessFullscreen();
    SDL_StopTextInput();
    rememberWindowedPlace();
    if (settings.fullscreen) {
        // Centred, as SDL would have opened it.
        SDL_Rect display{};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display);
        windowedWidth = scale * kScreenWidth;
        windowedHeight = scale * pictureHeight;
        windowedX = display.x + (display.w - windowedWidth) / 2;
        windowedY = display.y + (display.h - windowedHeight) / 2;
    }
    placeWithoutWindowManager(window, {windowedX, windowedY, windowedWidth, windowedHeight});
    return true;
}

// The path is chosen once, before the first window: the processor's pixels go into window
// surfaces that SDL must not hand to a renderer of its own.
void SdlPlatform::choosePath() {
    if (pathChosen) return;
    pathChosen = true;
    std::string why;
    if (settings.video == VideoPath::automatic) {
        const VideoProbe probe = settings.probe ? *settings.probe : probeVideo();
        cpuPath = probe.cpu;
        why = probe.why;
    } else {
        cpuPath = settings.video == VideoPath::cpu;
        why = "asked for by --video";
    }
    if (cpuPath) useSoftwareWindowSurfaces();
    if (settings.verbose)
        std::fprintf(stderr, "texspin: the window is drawn by %s (%s)\n",
                     cpuPath ? "the processor's scaler" : "the graphics renderer", why.c_str());
}

// OpenGL in the window, its shaders and its pacing: vsync where the driver grants it.
bool SdlPlatform::openRenderer(int fps) {
    std::string why;
    if (!makeGlContext(window, gl, why) || !startGpuScaler(gpu, gl.es, why)) {
        error = "cannot draw into the window: " + why;
        closeWindow();
        return false;
    }
    if (settings.verbose)
        std::fprintf(stderr, "texspin: the graphics renderer is %s %s\n",
                     gl.es ? "OpenGL ES" : "OpenGL", glRendererName().c_str());
    const bool vsync = fps > 0 && SDL_GL_SetSwapInterval(1) == 0;
    if (fps == 0) {
        SDL_GL_SetSwapInterval(0); // unpaced: every frame is presented at once
    } else if (vsync) {
        SDL_DisplayMode display{};
        const bool known = SDL_GetWindowDisplayMode(window, &display) == 0;
        startVsyncPacing(pacing, fps, known ? display.refresh_rate : 0);
    } else {
        startSelfPacing(pacing, fps);
    }
    return true;
}

void SdlPlatform::closeWindow() {
    if (gl.context) {
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(gl.context));
        stopGpuScaler(gpu);
    }
    releaseGlContext(gl);
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    drawing = false;
}

void SdlPlatform::fail(const char* what) {
    error = std::string(what) + ": " + SDL_GetError();
    closeWindow();
}

void SdlPlatform::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) rememberWindowedPlace();
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    placeWithoutWindowManager(window, {windowedX, windowedY, windowedWidth, windowedHeight});
    showPointerUnlessFullscreen();
}

void SdlPlatform::rememberWindowedPlace() {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;
    SDL_GetWindowPosition(window, &windowedX, &windowedY);
    SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
}

// In full screen nothing but the picture shows: the mouse pointer is hidden.
void SdlPlatform::showPointerUnlessFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

// The screen shows colour 0 until the first frame.
void SdlPlatform::showBlack() {
    if (cpuPath) {
        SDL_Surface* pixels = SDL_GetWindowSurface(window);
        if (!pixels) return;
        forgetSurface(surface);
        SDL_FillRect(pixels, nullptr, SDL_MapRGB(pixels->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window);
        return;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
}

void SdlPlatform::draw() {
    const int pictureHeight = settings.squarePixels ? kScreenHeight : kMonitorPictureHeight;
    if (cpuPath) {
        if (!presentOnSurface(window, surface, shown, shownPalette, settings.scaler, settings.look,
                              pictureHeight))
            fail("cannot draw into the window");
        return;
    }
    // In device pixels: more than the window's size on a display that scales windows up.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    drawGpuPicture(gpu, settings.look, layoutPicture(settings.scaler, pictureHeight, width, height),
                   width, height);
    SDL_GL_SwapWindow(window);
}
