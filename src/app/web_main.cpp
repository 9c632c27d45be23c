// texspin in the browser: the page's parameters, then one still frame or the demo in the web
// backend, run pass by pass on the page's animation frames.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "app/page_params.h"
#include "app/texture_warning.h"
#include "driver/frame_loop.h"
#include "driver/single_frame.h"
#include "explore/explore_session.h"
#include "image/pcx.h"
#include "platform/web/view_picture.h"
#include "platform/web/web_platform.h"

namespace {

// The folder of the page's textures: the built-in s_brivel.pcx, and the files the visitor
// picks or drops, each under its own name, so that warnings name it as the visitor knows it.
constexpr const char* kTextureFolder = "/textures";

// Files beyond this size are not taken: a texture is a few kilobytes.
constexpr int kMaxTextureBytes = 32 << 20;

// With ?fps=0, the passes of one animation frame stop after this long, or this many.
constexpr double kUnpacedBudgetMillis = 8.0;
constexpr int kUnpacedMaxPasses = 200;

// Everything the page's demo needs for as long as the page is open.
struct WebApp {
    WebPlatform platform;
    FrameLoopState loop;
    std::string textureFile = kTextureName; // the file the loaders read
    std::string dropped;                    // the visitor's file in the texture folder, if any
    FrameLoopConfig config;                 // its textureFile points at textureFile
    PageParams params;
    bool explore = false;                    // ?explore
    std::unique_ptr<ExploreSession> session; // made at its first start
    bool running = false;                    // the frame loop runs on every animation frame
    uint64_t passes = 0;                     // passes run since the demo last started
    int screenshots = 0;                     // saved by the screenshot key
    Palette stillPalette{};
    Texture stillTexture{};
    BackBuffer stillFrame{};
};

// The page's one demo, reached by the page's buttons and its file drops; it lives until the
// page is closed.
WebApp* app = nullptr;

// ?frame=X,Y,Z: the frame the native --frame X,Y,Z draws, shown still.
void showStillFrame(WebApp& a, std::ostream& err) {
    const char* file = a.textureFile.c_str();
    a.stillPalette.fill(0);
    a.stillTexture.fill(0);
    loadPcxPalette(file, a.stillPalette);
    loadPcxTexture(file, a.stillTexture);
    err << textureWarning(a.textureFile, {a.textureFile}, "drawing without it");
    const auto& [spinX, spinY, spinZ] = *a.params.frame;
    renderSingleFrame(a.stillTexture, spinX, spinY, spinZ, a.stillFrame);
    a.platform.setVideoMode(kModeGraphics);
    a.platform.setPalette(a.stillPalette);
    a.platform.presentFrame(a.stillFrame);
    a.platform.showLatestFrame();
}

// (Re)starts the demo from its start-up, or draws the still frame.
void start(WebApp& a) {
    std::ostringstream err;
    a.config.textureFile = a.textureFile.c_str();
    pageShowEnded(false);
    a.passes = 0;
    if (a.params.frame) {
        a.running = false;
        showStillFrame(a, err);
    } else if (a.explore) {
        a.config.seed = a.params.seed;
        a.session = std::make_unique<ExploreSession>(); // fresh, off the small stack
        const int32_t rate = a.params.fps > 0 ? a.params.fps : kDefaultFps;
        err << textureWarning(a.textureFile, {a.textureFile}, "running without it");
        startExplore(a.platform, *a.session, a.config, rate);
        a.platform.takeKeys(true);
        a.platform.reportInput(true);
        a.platform.startClock(rate);
        a.running = true;
    } else {
        a.config.seed = a.params.seed; // none: the clock's milliseconds, anew each start
        err << textureWarning(a.textureFile, {a.textureFile}, "running without it");
        startFrameLoop(a.platform, a.loop, a.config);
        a.platform.takeKeys(true);
        a.platform.startClock(a.params.fps);
        a.running = true;
    }
    std::string message = err.str();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    pageShowMessage(message);
}

// One pass; false when the demo has ended (a keystroke was waiting, or Esc in explore mode).
bool pass(WebApp& a) {
    const bool more =
        a.explore ? exploreTick(a.platform, *a.session) : runFramePass(a.platform, a.loop);
    if (!more) {
        a.platform.reportInput(false);
        a.running = false;
        pageShowEnded(true);
        return false;
    }
    ++a.passes;
    return true;
}

// The capture keys: the screenshot key offers the frame shown as a download; recordings are
// made by the native program only.
void takeCaptureKeys(WebApp& a) {
    InputKey key = InputKey::none;
    while (a.platform.nextCaptureKey(key)) {
        if (key == InputKey::screenshot)
            pageSaveScreenshot(++a.screenshots);
        else if (key == InputKey::look)
            pageToggleLook();
        else if (key == InputKey::recording)
            pageShowMessage("texspin: the page cannot record; the native program records with "
                            "--record or Ctrl+F7");
    }
}

EM_BOOL onAnimationFrame(double time, void* userData) {
    WebApp& a = *static_cast<WebApp*>(userData);
    takeCaptureKeys(a);
    if (!a.running) return EM_TRUE;
    if (a.params.fps == 0 && !a.explore) {
        const double begin = emscripten_get_now();
        for (int i = 0; i < kUnpacedMaxPasses && pass(a); ++i)
            if (emscripten_get_now() - begin >= kUnpacedBudgetMillis) break;
    } else {
        const int32_t due = a.platform.passesDue(time);
        for (int32_t i = 0; i < due && pass(a); ++i) {
        }
    }
    a.platform.showLatestFrame(); // the text screen's black was shown by the mode set
    return EM_TRUE;
}

// Keeps what is left of the visitor's file name: no folders, nothing hidden.
std::string textureFileName(const char* name) {
    std::string base = name ? name : "";
    const std::size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    while (!base.empty() && base.front() == '.') base.erase(0, 1);
    if (base.size() > 200) base.erase(0, base.size() - 200);
    return base.empty() ? "texture.pcx" : base;
}

} // namespace

extern "C" {

// The page's "run again".
EMSCRIPTEN_KEEPALIVE void texspin_restart() {
    if (app) start(*app);
}

// A texture file the visitor picked or dropped: it goes into the in-memory file system under
// its own name, and the demo starts again with it, read through the same loader as natively.
EMSCRIPTEN_KEEPALIVE void texspin_use_texture(const uint8_t* bytes, int size, const char* name) {
    if (!app) return;
    const std::string file = textureFileName(name);
    if (size < 0 || size > kMaxTextureBytes) {
        pageShowMessage("texspin: '" + file + "' is too large to be a texture; nothing changed");
        return;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const bool written = out && std::fwrite(bytes, 1, static_cast<std::size_t>(size), out) ==
                                    static_cast<std::size_t>(size);
    if (out) std::fclose(out);
    if (!written) std::remove(file.c_str()); // the loaders then say that it cannot be loaded
    // One texture file in memory at a time: the one dropped before, under another name, goes.
    if (!app->dropped.empty() && app->dropped != file) std::remove(app->dropped.c_str());
    app->dropped = file;
    app->textureFile = file;
    start(*app);
}

// The page's view of width x height device pixels in the look (1: CRT), made by the processor
// where the page has no WebGL2: its pixels, RGBA from the top row; null when there is none.
EMSCRIPTEN_KEEPALIVE const uint32_t* texspin_draw_view(int width, int height, int crt) {
    if (!app) return nullptr;
    return drawViewPicture(app->platform.shown, app->platform.shownColours, width, height,
                           crt ? Look::crt : Look::sharp);
}

// For the page's tests: the bytes the files of the texture folder hold.
EMSCRIPTEN_KEEPALIVE double texspin_texture_bytes() {
    std::error_code ec;
    double bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kTextureFolder, ec))
        if (entry.is_regular_file(ec)) bytes += static_cast<double>(entry.file_size(ec));
    return bytes;
}

// For the page's tests: the passes run since the demo last started.
EMSCRIPTEN_KEEPALIVE double texspin_passes() {
    return app ? static_cast<double>(app->passes) : 0;
}

} // extern "C"

int main() {
    chdir(kTextureFolder);
    bool hasSeed = false, hasFrame = false, hasFps = false;
    const std::string seed = pageParameter("seed", hasSeed);
    const std::string frame = pageParameter("frame", hasFrame);
    const std::string fps = pageParameter("fps", hasFps);
    const ParsedPageParams parsed =
        parsePageParams(hasSeed ? seed.c_str() : nullptr, hasFrame ? frame.c_str() : nullptr,
                        hasFps ? fps.c_str() : nullptr);
    if (!parsed.error.empty()) {
        pageShowMessage(parsed.error); // like a bad option: one line, and nothing runs
        return 0;
    }
    app = new WebApp; // about half a megabyte, for the whole life of the page
    app->params = parsed.params;
    bool explore = false;
    pageParameter("explore", explore);
    app->explore = explore;
    start(*app);
    emscripten_request_animation_frame_loop(onAnimationFrame, app);
    return 0;
}
