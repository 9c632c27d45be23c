#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>

#include "display/colours.h"
#include "platform/clock.h"
#include "platform/web/web_keys.h"

// clang-format off
EM_JS(void, jsShowFrame, (const uint32_t* pixels), {
    Module.texspinPage.showFrame(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4));
});
EM_JS(void, jsShowMessage, (const char* text), {
    Module.texspinPage.showMessage(UTF8ToString(text));
});
EM_JS(void, jsShowEnded, (int ended), {
    Module.texspinPage.showEnded(ended !== 0);
});
EM_JS(char*, jsPageParameter, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});
// clang-format on

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.takingKeys) return EM_FALSE;
    const WebKey key{event->code, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0};
    if (!isDemoKeystroke(key)) return EM_FALSE; // the browser's own: reload, zoom, ...
    platform.keySeen = true;
    return EM_TRUE; // taken: its default is prevented
}

// On a touch screen, a tap on the picture is the keystroke.
EM_BOOL onTouchStart(int, const EmscriptenTouchEvent*, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.takingKeys) return EM_FALSE;
    platform.keySeen = true;
    return EM_TRUE;
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    setPassClockHidden(platform.clock, event->hidden != 0);
    return EM_FALSE;
}

} // namespace

WebPlatform::WebPlatform() {
    colours.fill(kOpaqueBlack);
    pixels.fill(kOpaqueBlack);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
    emscripten_set_touchstart_callback("#stage", this, EM_TRUE, onTouchStart);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibilityChange);
}

WebPlatform::~WebPlatform() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
}

void WebPlatform::setVideoMode(uint8_t mode) {
    // A mode set resets the colour table and clears the screen: the picture is black in
    // the graphics mode until the first frame, and in the text mode (an empty text screen).
    colours.fill(kOpaqueBlack);
    pixels.fill(kOpaqueBlack);
    framePending = false;
    jsShowFrame(pixels.data());
    if (mode != kModeGraphics) takingKeys = false;
}

void WebPlatform::setPalette(const Palette& palette) {
    for (std::size_t k = 0; k < colours.size(); ++k) {
        // The colour table keeps 6 bits of each component, expanded to 8 for the canvas,
        // which holds the bytes red, green, blue, alpha in that order.
        const uint32_t r = expand6To8(palette[3 * k] & 63);
        const uint32_t g = expand6To8(palette[3 * k + 1] & 63);
        const uint32_t b = expand6To8(palette[3 * k + 2] & 63);
        colours[k] = kOpaqueBlack | b << 16 | g << 8 | r;
    }
}

void WebPlatform::presentFrame(const BackBuffer& frame) {
    latest = frame;
    framePending = true;
}

bool WebPlatform::keyWaiting() {
    return keySeen;
}

uint16_t WebPlatform::clockMilliseconds() {
    return timeOfDayMilliseconds();
}

void WebPlatform::showLatestFrame() {
    if (!framePending) return;
    framePending = false;
    for (std::size_t i = 0; i < latest.size(); ++i) pixels[i] = colours[latest[i]];
    jsShowFrame(pixels.data());
}

void WebPlatform::takeKeys(bool take) {
    takingKeys = take;
    keySeen = false;
}

void WebPlatform::startClock(int32_t fps) {
    startPassClock(clock, fps);
}

int32_t WebPlatform::passesDue(double nowMillis) {
    return ::passesDue(clock, nowMillis);
}

void pageShowMessage(const std::string& text) {
    jsShowMessage(text.c_str());
}

void pageShowEnded(bool ended) {
    jsShowEnded(ended ? 1 : 0);
}

std::string pageParameter(const char* name, bool& present) {
    char* value = jsPageParameter(name);
    present = value != nullptr;
    if (!value) return {};
    std::string text(value);
    std::free(value);
    return text;
}
