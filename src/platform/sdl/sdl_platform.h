#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gpu/gpu_scaler.h"
#include "platform/pacing.h"
#include "platform/picture_layout.h"
#include "platform/platform.h"
#include "platform/sdl/gl_context.h"
#include "platform/sdl/surface_present.h"
#include "platform/sdl/video_probe.h"
#include "platform/video_path.h"

struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;

struct SdlWindowSettings {
    int scale = 0; // window of scale x 320 by scale x 240 (x 200 with square pixels); 0: 3
    bool fullscreen = false;
    bool squarePixels = false;
    std::optional<int> fps; // passes per second; 0 runs unpaced; none: kDefaultFps
    Scaler scaler = Scaler::sharp;
    Look look = Look::sharp; // on either path; setLook changes it while the window is open
    VideoPath video = VideoPath::automatic;
    bool verbose = false;                // one line on stderr: which path draws the window, and why
    const uint8_t* iconPixels = nullptr; // the window's icon, iconSize x iconSize RGBA
    int iconSize = 0;
    // The automatic path's probe when it was made before SDL's video started
    // (platform/sdl/video_probe_apart.h); none: made in this process.
    std::optional<VideoProbe> probe;
};

// Starts SDL's video on a display a person can see. False when there is none, with error
// naming the display it could not open (the one DISPLAY or WAYLAND_DISPLAY names) and why.
bool startSdlVideo(std::string& error);

// Shuts SDL down again; every SdlPlatform must be gone by then.
void stopSdlVideo();

// The demo in an SDL2 window. The window opens when the graphics mode is entered and closes
// on the return to the text mode; the 320 x 200 frame is shown 4:3 (stretched to 320 x 240,
// as on a VGA monitor) or with square pixels, scaled as settings.scaler says and letterboxed.
// Ctrl+F5 and Print Screen are the screenshot key, Ctrl+F7 the recording key.
struct SdlPlatform final : Platform {
    explicit SdlPlatform(const SdlWindowSettings& settings);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    void enterMode(uint8_t mode) override;
    void setPalette(const Palette& palette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    std::string_view failure() const override { return error; }
    bool nextInput(InputEvent& event) override;
    bool nextCaptureKey(InputKey& key) override;
    void setStatus(const std::string& text) override; // the window's title
    void setLook(Look look) override;

    SdlWindowSettings settings;
    SDL_Window* window = nullptr;
    // The graphics renderer's path: OpenGL in the window.
    GlContext gl;
    GpuScaler gpu;
    bool drawing = false; // the window is drawn into, by either path
    // The colours in the texture's order, and the frame in them.
    std::array<uint32_t, 256> rgba{};
    std::array<uint32_t, std::size_t{kScreenWidth} * kScreenHeight> frameColours{};
    // The processor's path: no OpenGL, the picture made into the window's surface.
    bool cpuPath = false;
    bool pathChosen = false;
    SurfacePresenter surface;
    // Where the window is when not in full screen: where it goes back to without a window
    // manager.
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
    Pacing pacing;
    bool keySeen = false;
    bool closed = false; // the window was closed
    // Explore mode's input, kept from the first nextInput on: the keys, the left button's
    // drags (their window pixels since the button went down, and the frame pixels told so
    // far) and the wheel.
    bool inputWanted = false;
    std::deque<InputEvent> inputs;
    bool dragging = false;
    int64_t dragPixelsX = 0, dragPixelsY = 0;
    int64_t dragToldX = 0, dragToldY = 0;
    std::deque<InputKey> captureKeys; // pressed and not yet taken
    // The frame on screen is drawn again at a new size; the processor's path keeps it here
    // with its colours.
    bool frameShown = false;
    Palette shownPalette{};
    BackBuffer shown{};

  private:
    std::string error; // why the window could not be opened or drawn into

    void handle(const SDL_Event& event);
    void report(const SDL_Event& event);
    bool captureKey(const SDL_KeyboardEvent& key);
    void openWindow();
    bool createWindow(bool withGl);
    void choosePath();
    bool openRenderer(int fps);
    void closeWindow();
    void fail(const char* what);
    void toggleFullscreen();
    void rememberWindowedPlace();
    void showPointerUnlessFullscreen();
    void showBlack();
    void draw();
};
