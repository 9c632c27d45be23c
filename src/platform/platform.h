#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/buffers.h"
#include "look/look.h"

// The keys a backend reports: those explore mode answers to, and the capture keys; every other
// key is none of them.
enum class InputKey : uint8_t {
    none,
    pause,   // Space
    forward, // Right
    back,    // Left
    slower,  // [
    faster,  // ]
    normal,  // 0
    mapping, // M
    outline, // O
    restart, // R
    end,     // Esc, Q
    // The capture keys, reported through nextCaptureKey only, in every mode: never a
    // keystroke that ends the demo, never an input of explore mode.
    screenshot, // the frame shown saved as a picture (the window: Ctrl+F5, Print Screen)
    recording,  // a recording started or stopped (the window: Ctrl+F7)
    look,       // the other look shown (the window: Ctrl+F6)
};

// One thing the person at the machine did, as a backend reports it for explore mode.
struct InputEvent {
    enum class Kind : uint8_t {
        key,         // key (a key repeat too, with repeat set)
        pointerDown, // a mouse button or a finger went down on the picture
        drag,        // the pointer moved while down, by dx, dy
        pointerUp,   // and was let go
        wheel,       // the wheel turned by dy notches (positive: away from the user)
        quit,        // the window was closed or a stop signal came: end now
    };
    Kind kind = Kind::key;
    InputKey key = InputKey::none;
    bool repeat = false;
    // drag: in 1/256 of a frame pixel (320 across the picture), right and down positive;
    // wheel: dy notches.
    int32_t dx = 0;
    int32_t dy = 0;
};

inline constexpr int32_t kDragUnitsPerPixel = 256;

inline constexpr uint8_t kModeGraphics = 0x13; // 320 x 200, 256 colours
inline constexpr uint8_t kModeText = 0x03;     // 80 x 25 colour text

// The demo's frames a second where nothing else is asked for: the refresh rate of mode 13h.
inline constexpr int kDefaultFps = 70;

// What the frame loop needs from the machine it runs on: a 320 x 200 display of palette
// indices, its colour table, the keyboard and a clock. Each backend implements all of it.
//
// Capture keys: a backend that has them queues each press, and nextCaptureKey hands them out.
// The capture wrapper (capture/capture_platform.h) takes them out of the platform it wraps
// whenever the loop asks for input, in keyWaiting (the demo) as in nextInput (explore mode),
// and acts on them with the frame and colour table it has seen go by. So neither loop knows
// of them, and a backend only reports the keys.
struct Platform {
    virtual ~Platform() = default;

    // 0x13: the 320 x 200 picture with 256 colours is shown, every colour black until the
    // next setPalette; 0x03: back to the text display, the picture goes away. The backend's
    // part is enterMode; the colour table is reset here, as setPalette of all zeros.
    void setVideoMode(uint8_t mode) {
        enterMode(mode);
        if (mode == kModeGraphics) setPalette(Palette{});
    }

    // The mode set as the backend does it (setVideoMode calls it; nothing else should).
    virtual void enterMode(uint8_t mode) = 0;

    // Loads the whole colour table; every component is a 6-bit intensity, 63 full.
    virtual void setPalette(const Palette& palette) = 0;

    // Shows the whole frame.
    virtual void presentFrame(const BackBuffer& frame) = 0;

    // Whether a keystroke is waiting. Never blocks and never consumes it: once a keystroke
    // has arrived, every later call answers true.
    virtual bool keyWaiting() = 0;

    // The millisecond part of the time of day, 0..999.
    virtual uint16_t clockMilliseconds() = 0;

    // Why the platform cannot go on (the window could not be opened, a frame could not be
    // written, a recording failed); empty while it can. Once it is not empty it stays so, and
    // the loops end at their next look at the input; the entry point tells it in one line and
    // ends with status 1.
    virtual std::string_view failure() const { return {}; }

    // Explore mode's input: takes the oldest event not yet taken into event and returns
    // true, or returns false when there is none. A backend that reports nothing keeps the
    // default. Once asked, a backend reports quit instead of ending through keyWaiting.
    virtual bool nextInput(InputEvent& event) {
        (void)event;
        return false;
    }

    // The oldest capture key pressed and not yet taken (InputKey::screenshot,
    // InputKey::recording or InputKey::look) into key, true; false when none is waiting. A backend without
    // capture keys keeps the default.
    virtual bool nextCaptureKey(InputKey& key) {
        (void)key;
        return false;
    }

    // How the picture is shown from now on (and the last frame again at once); a backend
    // with one look keeps the default. The capture wrapper calls it on the look key.
    virtual void setLook(Look look) { (void)look; }

    // A line telling the state of explore mode, shown beside the picture (the window's
    // title, the page's caption); backends without such a place ignore it.
    virtual void setStatus(const std::string& text) { (void)text; }
};
