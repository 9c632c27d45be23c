/*
 * Connects the browser page to the Platform interface in both directions. Event callbacks, which
 * get the platform as userData, either set keySeen or fill the two queues that nextInput and
 * nextCaptureKey empty; takingKeys and reporting decide which. Pictures go the other way:
 * presentFrame stores palette indices, and showLatestFrame turns them into colours and passes them
 * to the page's script. The texspin_ functions are called by the page itself and return pointers
 * into static storage, to be read before the same function is called again.
 */
#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/colours.h"
#include "look/crt_shader.h"
#include "platform/clock.h"
#include "platform/cpu_scaler.h"
#include "platform/gpu/crt_beam.h"
#include "platform/picture_layout.h"
#include "platform/web/web_keys.h"

// clang-format off
EM_JS(void, jsShowFrame, (const uint32_t* pixels), {
    Module.texspinPage.showFrame(HEAPU8.subarray(pixels, pixels + 320 * 200 * 4));
});
// UTF8ToString makes a script string of its own, so the text need not outlive the call.
EM_JS(void, jsShowMessage, (const char* text), {
    Module.texspinPage.showMessage(UTF8ToString(text));
});
EM_JS(void, jsShowStatus, (const char* text), {
    Module.texspinPage.showStatus(UTF8ToString(text));
});
EM_JS(void, jsShowEnded, (int ended), {
    Module.texspinPage.showEnded(ended !== 0);
});
EM_JS(void, jsToggleLook, (), {
    Module.texspinPage.toggleLook();
});
// The picture is copied to a second canvas at once, so frames shown while the PNG is being encoded
// do not change it. Encoding is asynchronous: the download starts after this function has
// returned.
EM_JS(void, jsSaveScreenshot, (int number), {
    var shown = document.createElement('canvas');
    shown.width = 1600;
    shown.height = 1200;
    var context = shown.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = false;
    context.drawImage(document.getElementById('frame'), 0, 0, 1600, 1200);
    shown.toBlob(function (blob) {
        // toBlob gives null when the image cannot be encoded; no download is offered then.
        if (!blob) return;
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        // Number 7 gives texspin0007.png; a number of five digits or more is kept whole.
        link.download = 'texspin' + String(number).padStart(4, '0') + '.png';
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The download may still be reading the blob after click returns, so its URL is released
        // 10 seconds later rather than at once.
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    }, 'image/png');
});
// Returns a string from _malloc that the caller must free, or 0 if the parameter is absent. The
// size has one byte more than the text for the closing zero.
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

// WebAssembly memory is little-endian, so the top byte is the fourth in memory: alpha, fully
// opaque.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Tries the capture keys first, then explore mode's keys or the demo's keystroke. Returning
// EM_TRUE keeps the key from the browser, EM_FALSE leaves it its usual effect.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.takingKeys) return EM_FALSE;
    const WebKey key{event->code, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0};
    if (const InputKey capture = captureKeyFor(key); capture != InputKey::none) {
        // A held key captures once, and the queue stops at 256 entries if nothing empties it. The
        // key is kept from the browser even when it is not queued.
        if (!event->repeat && platform.captureKeys.size() < 256)
            platform.captureKeys.push_back(capture);
        return EM_TRUE; // not the browser's reload
    }
    if (platform.reporting) {
        InputEvent e;
        e.key = exploreKeyFor(key);
        if (e.key == InputKey::none) return EM_FALSE; // nothing of explore mode's
        // Unlike the capture keys, repeats are passed on, marked as such for the reader of
        // nextInput.
        e.repeat = event->repeat != 0;
        platform.queue(e);
        return EM_TRUE;
    }
    if (!isDemoKeystroke(key)) return EM_FALSE; // the browser's own: reload, zoom, ...
    platform.keySeen = true;
    return EM_TRUE; // taken: its default is prevented
}

InputEvent pointerEvent(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

// On a touch screen, a tap on the picture is the keystroke; in explore mode a finger drags.
EM_BOOL onTouchStart(int, const EmscriptenTouchEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.takingKeys) return EM_FALSE;
    // Outside explore mode a touch anywhere on the stage counts, not just on the picture.
    if (!platform.reporting) {
        platform.keySeen = true;
        return EM_TRUE;
    }
    // One finger drags at a time: further fingers are kept from the browser but start nothing.
    if (platform.dragging || event->numTouches < 1) return EM_TRUE;
    const EmscriptenTouchPoint& touch = event->touches[0];
    // A finger's place in the touches array can change as others come and go; its identifier
    // stays, so the later events are matched by it.
    platform.touchId = touch.identifier;
    platform.dragging = true;
    platform.dragStartX = touch.clientX;
    platform.dragStartY = touch.clientY;
    platform.dragToldX = platform.dragToldY = 0;
    platform.queue(pointerEvent(InputEvent::Kind::pointerDown));
    return EM_TRUE;
}

// Does not ask takingKeys, so a drag already begun goes on until it ends or reportInput drops it.
EM_BOOL onTouchMove(int, const EmscriptenTouchEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.reporting || !platform.dragging) return EM_FALSE;
    for (int i = 0; i < event->numTouches; ++i)
        if (event->touches[i].identifier == platform.touchId)
            platform.dragTo(event->touches[i].clientX, event->touches[i].clientY);
    return EM_TRUE;
}

EM_BOOL onTouchEnd(int, const EmscriptenTouchEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.reporting || !platform.dragging) return EM_FALSE;
    // The list also holds fingers that are still down. Without isChanged, lifting a second finger
    // would end the drag of the first.
    for (int i = 0; i < event->numTouches; ++i)
        if (event->touches[i].identifier == platform.touchId && event->touches[i].isChanged) {
            platform.dragging = false;
            platform.touchId = -1;
            platform.queue(pointerEvent(InputEvent::Kind::pointerUp));
        }
    return EM_TRUE;
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.takingKeys || !platform.reporting || event->button != 0) return EM_FALSE;
    platform.dragging = true;
    // No finger: this marks the drag as the mouse's, and the mouse handlers below leave a drag
    // with a touchId of 0 or more alone.
    platform.touchId = -1;
    platform.dragStartX = event->clientX;
    platform.dragStartY = event->clientY;
    platform.dragToldX = platform.dragToldY = 0;
    platform.queue(pointerEvent(InputEvent::Kind::pointerDown));
    return EM_TRUE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.reporting || !platform.dragging || platform.touchId >= 0) return EM_FALSE;
    platform.dragTo(event->clientX, event->clientY);
    return EM_TRUE;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    if (!platform.reporting || !platform.dragging || platform.touchId >= 0 || event->button != 0)
        return EM_FALSE;
    // Reports the movement up to the point of release before the pointerUp, so that the reader
    // gets the whole drag first.
    platform.dragTo(event->clientX, event->clientY);
    platform.dragging = false;
    platform.queue(pointerEvent(InputEvent::Kind::pointerUp));
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    // A purely sideways turn has no deltaY and is left to the page.
    if (!platform.takingKeys || !platform.reporting || event->deltaY == 0) return EM_FALSE;
    InputEvent e = pointerEvent(InputEvent::Kind::wheel);
    // The size of deltaY is ignored: 3 and 120 both give -1, one step per event.
    e.dy = event->deltaY < 0 ? 1 : -1; // a turn away from the user scrolls up
    platform.queue(e);
    return EM_TRUE;
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* userData) {
    auto& platform = *static_cast<WebPlatform*>(userData);
    setPassClockHidden(platform.clock, event->hidden != 0);
    return EM_FALSE;
}

} // namespace

// Registers the callbacks with this object's address, so it must stay where it is until the
// destructor removes them.
WebPlatform::WebPlatform() {
    colours.fill(kOpaqueBlack);
    pixels.fill(kOpaqueBlack);
    shownColours.fill(kOpaqueBlack);
    // Listening on the window catches keys whichever element of the page has the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
    emscripten_set_touchstart_callback("#stage", this, EM_TRUE, onTouchStart);
    emscripten_set_touchmove_callback("#stage", this, EM_TRUE, onTouchMove);
    emscripten_set_touchend_callback("#stage", this, EM_TRUE, onTouchEnd);
    // A touch the browser cancels ends the drag like a lifted finger; otherwise dragging would
    // stay set and block the next one.
    emscripten_set_touchcancel_callback("#stage", this, EM_TRUE, onTouchEnd);
    emscripten_set_mousedown_callback("#stage", this, EM_TRUE, onMouseDown);
    // A drag begins on the stage, but its moves and release are heard on the whole window, so that
    // it survives the pointer leaving the stage.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseMove);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseUp);
    emscripten_set_wheel_callback("#stage", this, EM_TRUE, onWheel);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibilityChange);
}

// A null callback removes the handler for that target and event. Each registration of the
// constructor needs its counterpart here, or the browser would call it with a pointer to a
// destroyed object.
WebPlatform::~WebPlatform() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback("#stage", nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
}

void WebPlatform::enterMode(uint8_t mode) {
    // A mode set clears the screen: the picture is black in the graphics mode until the first
    // frame, and in the text mode (an empty text screen).
    pixels.fill(kOpaqueBlack);
    // Keeps shown and shownColours in step with the cleared canvas: index 0 everywhere, and black
    // for every index.
    shown.fill(0);
    shownColours.fill(kOpaqueBlack);
    // Drops a frame presented before the mode set; showLatestFrame would otherwise draw it over
    // the cleared screen. The palette in colours is kept.
    framePending = false;
    jsShowFrame(pixels.data());
    // Entering the graphics mode does not switch the keys on; that takes a call of takeKeys.
    if (mode != kModeGraphics) takingKeys = false;
}

// Changes only the table: the canvas keeps its old colours until showLatestFrame has a new frame
// to convert.
void WebPlatform::setPalette(const Palette& palette) {
    for (std::size_t k = 0; k < colours.size(); ++k) {
        // The colour table keeps 6 bits of each component, expanded to 8 for the canvas,
        // which holds the bytes red, green, blue, alpha in that order.
        const uint32_t r = expand6To8(palette[3 * k] & 63);
        const uint32_t g = expand6To8(palette[3 * k + 1] & 63);
        const uint32_t b = expand6To8(palette[3 * k + 2] & 63);
        // Full red alone gives 0xFF0000FF, in memory the bytes FF 00 00 FF.
        colours[k] = kOpaqueBlack | b << 16 | g << 8 | r;
    }
}

// Stores the indices without their colours, so a palette set between this call and showLatestFrame
// still applies to the frame.
void WebPlatform::presentFrame(const BackBuffer& frame) {
    latest = frame;
    framePending = true;
}

bool WebPlatform::keyWaiting() {
    // Reading does not clear it: one keystroke is reported until the next takeKeys.
    return keySeen;
}

uint16_t WebPlatform::clockMilliseconds() {
    return timeOfDayMilliseconds();
}

void WebPlatform::showLatestFrame() {
    if (!framePending) return;
    framePending = false;
    for (std::size_t i = 0; i < latest.size(); ++i) pixels[i] = colours[latest[i]];
    // Frame and colours are saved as a pair, because setPalette may change colours while the
    // canvas still shows the old ones.
    shown = latest;
    shownColours = colours;
    jsShowFrame(pixels.data());
}

// Forgets an earlier keystroke whether keys are switched on or off. Capture keys already queued
// stay.
void WebPlatform::takeKeys(bool take) {
    takingKeys = take;
    keySeen = false;
}

// Starts afresh in both directions: waiting events are discarded and a drag in progress is dropped
// without a pointerUp.
void WebPlatform::reportInput(bool report) {
    reporting = report;
    inputs.clear();
    dragging = false;
    touchId = -1;
}

// When 256 events wait, the new one is dropped and the older ones keep their order.
void WebPlatform::queue(const InputEvent& event) {
    if (reporting && inputs.size() < 256) inputs.push_back(event);
}

// Converts the whole way from the drag's start and queues the difference from what was already
// told, so that rounding does not add up. Totals of 1.6, 3.2 and 4.8 units truncate to 1, 3 and 4
// and are told as 1, 2 and 1; three separate moves of 1.6 would give only 3.
void WebPlatform::dragTo(double x, double y) {
    // The picture's width in CSS pixels, letterboxed at 4:3 in the view.
    double width = 0, height = 0;
    emscripten_get_element_css_size("#view", &width, &height);
    // Zero, negative, NaN or absurdly large sizes become 0, since converting a double that does
    // not fit an int is undefined. The minimum of 1 below then prevents a division by zero.
    auto whole = [](double size) { return size > 0 && size < 1e6 ? static_cast<int>(size) : 0; };
    const double across = std::max(
        1, letterbox(whole(width), whole(height), kScreenWidth, kMonitorPictureHeight).width);
    // With a picture 960 CSS pixels wide, a move of 30 is 10 frame columns, times
    // kDragUnitsPerPixel. Vertical moves use the same scale, so a slanting drag keeps its angle.
    auto units = [&](double moved) {
        const double u = moved * kScreenWidth * kDragUnitsPerPixel / across;
        const double limit = 1e15; // far beyond any screen
        return static_cast<int64_t>(u > limit ? limit : u < -limit ? -limit : u);
    };
    const int64_t ux = units(x - dragStartX), uy = units(y - dragStartY);
    InputEvent e = pointerEvent(InputEvent::Kind::drag);
    const int64_t dx = ux - dragToldX, dy = uy - dragToldY;
    // Keeps a step within 32 bits. The told totals grow by what is sent, so the rest follows with
    // the next move: of 1.5 * 2^30 units, 2^30 go now and 2^29 remain.
    const int64_t most = 1 << 30;
    e.dx = static_cast<int32_t>(dx > most ? most : dx < -most ? -most : dx);
    e.dy = static_cast<int32_t>(dy > most ? most : dy < -most ? -most : dy);
    dragToldX += e.dx;
    dragToldY += e.dy;
    // A move too small for a whole unit queues nothing, but counts in the next total.
    if (e.dx != 0 || e.dy != 0) queue(e);
}

// The page's view letterboxed as every backend does it: x, y, width and height of the picture
// in a view of width x height device pixels, and the sharp scaler's whole factors up across
// and down.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* texspin_picture_box(int width, int height) {
    // Static so that the pointer outlives the call; the next call overwrites the six values.
    static int32_t box[6];
    const PictureLayout layout = layoutPicture(Scaler::sharp, kMonitorPictureHeight, width, height);
    box[0] = layout.x;
    box[1] = layout.y;
    box[2] = layout.width;
    box[3] = layout.height;
    box[4] = layout.factorX;
    box[5] = layout.factorY;
    return box;
}

// The sharp look's steps of target lines showing source lines for the page's WebGL2, the
// processor's scaler's own (axisSteps): first, second and weight of each, 16 bits each.
extern "C" EMSCRIPTEN_KEEPALIVE const uint16_t* texspin_axis_steps(int source, int target,
                                                                   int factor) {
    static std::vector<AxisStep> steps;
    steps = axisSteps(source, target, factor);
    // The page reads the steps as plain 16-bit numbers, so the order and size of AxisStep's fields
    // are part of the interface with its script.
    return reinterpret_cast<const uint16_t*>(steps.data());
}

// The CRT look's beam light for a picture pictureHeight rows tall, for the page's WebGL2
// (platform/gpu/crt_beam.h): 256 floats a row, texspin_crt_beam_rows() rows.
namespace {
// Set by crtBeamTable together with the table, and 0 before the first one.
int beamRows = 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const float* texspin_crt_beam(int pictureHeight) {
    static std::vector<float> table;
    table = crtBeamTable(pictureHeight, beamRows);
    return table.data();
}
// Describes the table made last, so the page must call texspin_crt_beam first.
extern "C" EMSCRIPTEN_KEEPALIVE int texspin_crt_beam_rows() {
    return beamRows;
}

// The CRT look's fragment shader for the page's WebGL2, the window's text in GLSL ES 3.00.
extern "C" EMSCRIPTEN_KEEPALIVE const char* texspin_crt_shader() {
    // Built at the first call and never changed, so this pointer stays valid.
    static const std::string text = crtFragmentShader(ShaderDialect::es300);
    return text.c_str();
}

// Gives the oldest event first; when none waits, event is left untouched.
bool WebPlatform::nextInput(InputEvent& event) {
    if (inputs.empty()) return false;
    event = inputs.front();
    inputs.pop_front();
    return true;
}

// A queue apart from the input events, so capture keys arrive whether or not explore mode is
// reporting.
bool WebPlatform::nextCaptureKey(InputKey& key) {
    if (captureKeys.empty()) return false;
    key = captureKeys.front();
    captureKeys.pop_front();
    return true;
}

void WebPlatform::setStatus(const std::string& text) {
    jsShowStatus(text.c_str());
}

void WebPlatform::startClock(int32_t fps) {
    startPassClock(clock, fps);
}

int32_t WebPlatform::passesDue(double nowMillis) {
    // The :: is needed: without it the name would find this member function, which does not take a
    // clock.
    return ::passesDue(clock, nowMillis);
}

void pageShowMessage(const std::string& text) {
    jsShowMessage(text.c_str());
}

void pageShowEnded(bool ended) {
    jsShowEnded(ended ? 1 : 0);
}

void pageSaveScreenshot(int number) {
    jsSaveScreenshot(number);
}

void pageToggleLook() {
    jsToggleLook();
}

// present tells a parameter given with no value from one that is absent, as both return an empty
// string.
std::string pageParameter(const char* name, bool& present) {
    char* value = jsPageParameter(name);
    present = value != nullptr;
    if (!value) return {};
    std::string text(value);
    // The text was allocated by jsPageParameter and has been copied into the string above.
    std::free(value);
    return text;
}
