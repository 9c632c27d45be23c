#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/scaler.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/surface_present.h"
#include "platform/sdl/video_probe.h"
#include "platform/video_path.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

// What the capture keys do, filled in by the entry point; neither is a keystroke for the demo.
// Ctrl+F5 and Print Screen hand over the frame on screen with its colour table and its number
// (0 for the first frame presented); Ctrl+F7 starts or stops a recording.
struct SdlCaptureHooks {
    std::function<void(const BackBuffer& frame, const Palette& palette, uint64_t frameNumber)>
        screenshot;
    std::function<void()> toggleRecording;
};

struct SdlWindowSettings {
    int scale = 0; // window of scale x 320 by scale x 240 (x 200 with square pixels); 0: 3
    bool fullscreen = false;
    bool squarePixels = false;
    std::optional<int> fps; // passes per second; 0 runs unpaced; none: kDefaultFps
    Scaler scaler = Scaler::sharp;
    VideoPath video = VideoPath::automatic;
    bool verbose = false;                // one line on stderr: which path draws the window, and why
    const uint8_t* iconPixels = nullptr; // the window's icon, iconSize x iconSize RGBA
    int iconSize = 0;
    SdlCaptureHooks capture;
    // The automatic path's probe when it was made before SDL's video started
    // (platform/sdl/video_probe_apart.h); none: made in this process.
    std::optional<VideoProbe> probe;
};

// Starts SDL's video on a display a person can see. False, with the reason in error, when
// there is none.
bool startSdlVideo(std::string& error);

// Shuts SDL down again; every SdlPlatform must be gone by then.
void stopSdlVideo();

// The demo in an SDL2 window. The window opens when the graphics mode is entered and closes
// on the return to the text mode; the 320 x 200 frame is shown 4:3 (stretched to 320 x 240,
// as on a VGA monitor) or with square pixels, scaled as settings.scaler says and letterboxed.
struct SdlPlatform final : Platform {
    explicit SdlPlatform(const SdlWindowSettings& settings);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    void setVideoMode(uint8_t mode) override;
    void setPalette(const Palette& palette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    bool nextInput(InputEvent& event) override;
    void setStatus(const std::string& text) override; // the window's title

    SdlWindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ScalingState scaling;
    // The processor's path: no renderer, the picture made into the window's surface.
    bool cpuPath = false;
    bool pathChosen = false;
    SurfacePresenter surface;
    // Where the window is when not in full screen: where it goes back to without a window
    // manager.
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
    std::array<uint32_t, 256> colours{};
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
    // The frame on screen, for the screenshot key.
    Palette shownPalette{};
    BackBuffer shown{};
    uint64_t presented = 0;
    std::optional<uint64_t> shownNumber;
    // Why the window could not be opened or drawn into; the key test then reports a
    // keystroke, so the frame loop ends.
    std::string error;

  private:
    void handle(const SDL_Event& event);
    void report(const SDL_Event& event);
    bool captureKey(const SDL_KeyboardEvent& key);
    void openWindow();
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
