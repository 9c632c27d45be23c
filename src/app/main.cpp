// texspin: a square spinning about three axes, textured with exact perspective correction.
// The native build: options, then one frame to a file, the loop without a window, the demo in
// the terminal, or the demo in an SDL2 window (in the terminal when no window can open).
#include <iostream>

#include "app/commands.h"
#include "app/options.h"
#include "app/texture_lookup.h"
#include "capture/capture_platform.h"
#include "driver/frame_loop.h"
#include "explore/explore_session.h"
#include "icon/window_icon.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/video_probe_apart.h"
#include "platform/stop_signals.h"

namespace {

// The demo: in the terminal when asked for, else in a window, else (no display) in the
// terminal the program runs in, when there is one.
int runDemo(const Options& options) {
    // Before anything else runs a thread of its own.
    std::optional<VideoProbe> probe;
    if (!options.terminal && options.video == VideoPath::automatic) probe = probeVideoApart();
    // The --record file is created before the demo starts, so a bad path stops it at once.
    RecordingPtr record;
    if (!openRecordOption(options, record)) return 2;
    if (options.terminal) return runTerminal(options, std::move(record));
    std::string error;
    if (!startSdlVideo(error)) {
        if (atTerminal()) return runTerminal(options, std::move(record));
        std::cerr << "texspin: " << error
                  << "; use --terminal or --headless to run without one\n";
        return 1;
    }
    int status = 0;
    {
        SdlWindowSettings settings;
        settings.scale = options.scale;
        settings.fullscreen = options.fullscreen;
        settings.squarePixels = options.squarePixels;
        settings.fps = options.fps;
        settings.scaler = options.scaler;
        settings.video = options.video;
        settings.verbose = options.verbose;
        settings.iconPixels = kWindowIconPixels;
        settings.iconSize = kWindowIconSize;
        settings.probe = probe;
        SdlPlatform platform(settings);
        CapturePlatform capture(platform, captureKeySettings(options));
        capture.record = std::move(record);
        status = options.explore
                     ? runExploreDemo(capture, options, options.fps.value_or(70), std::cerr)
                     : runDemoLoop(capture, options, std::cerr);
        if (!platform.failure().empty()) {
            std::cerr << "texspin: " << platform.failure() << "; use --headless to run without a "
                      << "window\n";
            status = 1;
        }
        // Recordings cut short by a key, the window closing or a signal still end properly.
        if (!finishCaptureRecordings(capture)) status = 1;
    }
    stopSdlVideo();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(argc, argv, std::cout, std::cerr);
    if (parsed.exit) return parsed.exitCode;
    Options options = parsed.options;
    const TextureLookup texture =
        findTexture(options.textureGiven ? std::optional(options.texture) : std::nullopt,
                    installedTexturePath());
    options.texture = texture.file;
    options.textureTried = texture.tried;
    if (options.frame) return runFrameCommand(options);
    installStopSignalHandlers();
    const int status = options.headless ? runHeadless(options) : runDemo(options);
    if (const int signal = stopSignalReceived()) endWithSignal(signal);
    return status;
}
