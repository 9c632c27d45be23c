#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "frame/buffers.h"
#include "platform/platform.h"
#include "platform/web/pass_clock.h"

// The demo on a web page (Emscripten). The frame's pixels go to the page's 320 x 200
// <canvas id="frame">, which the page shows scaled to 4:3 and letterboxed; keystrokes come
// from the page's keydown events and taps on the picture; the page's animation frames give
// the time. Only the last frame presented before showLatestFrame reaches the canvas.
struct WebPlatform final : Platform {
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    void enterMode(uint8_t mode) override;
    void setPalette(const Palette& palette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    bool nextInput(InputEvent& event) override;
    bool nextCaptureKey(InputKey& key) override;
    void setStatus(const std::string& text) override; // the page's caption and title

    // Hands the last presented frame to the canvas, if a new one came since the last call.
    void showLatestFrame();

    // Keystrokes are taken (and kept from the browser) only while this is set.
    void takeKeys(bool take);

    // Explore mode: its keys, drags (mouse or finger) and the wheel are reported through
    // nextInput instead of ending the demo.
    void reportInput(bool report);
    void queue(const InputEvent& event);
    // The pointer moved to (x, y) CSS pixels while down: a drag by the frame pixels since the
    // last report.
    void dragTo(double x, double y);

    // The passes of the frame loop due at an animation frame with this time stamp, at fps
    // passes a second; the time while the page is hidden does not count.
    void startClock(int32_t fps);
    int32_t passesDue(double nowMillis);

    std::array<uint32_t, 256> colours{}; // RGBA, as the canvas holds it
    BackBuffer latest{};                 // the last presented frame
    // What the canvas shows: a frame and its colours (black after a mode set).
    BackBuffer shown{};
    std::array<uint32_t, 256> shownColours{};
    std::array<uint32_t, std::size_t{kScreenWidth} * kScreenHeight> pixels{}; // in colour
    bool framePending = false;
    bool takingKeys = false;
    bool keySeen = false;
    bool reporting = false;
    std::deque<InputEvent> inputs;
    std::deque<InputKey> captureKeys; // pressed and not yet taken
    bool dragging = false;
    double dragStartX = 0, dragStartY = 0;
    int64_t dragToldX = 0, dragToldY = 0;
    int32_t touchId = -1; // the finger that drags
    PassClock clock;
};

// The page around the picture.
void pageShowMessage(const std::string& text); // one line (or none) above the picture
void pageShowEnded(bool ended);                // the demo has ended: offer to run it again
// The frame on the canvas offered as the download texspinNNNN.png (number NNNN), 1600 x 1200
// with every pixel repeated 5 across and 6 down, as the native screenshot.
void pageSaveScreenshot(int number);
// The look key: the page's other look, as its button gives.
void pageToggleLook();
std::string pageParameter(const char* name, bool& present); // a parameter of the page's URL
