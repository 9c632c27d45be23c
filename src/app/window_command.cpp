// texspin [options]: the demo in an SDL2 window; in the terminal the program runs in when no
// window can open.
#include <iostream>

#include "app/capture_options.h"
#include "app/commands.h"
#include "app/demo_loop.h"
#include "capture/capture_platform.h"
#include "icon/window_icon.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/video_probe_apart.h"

int runWindow(const Options& options) {
    // Before anything else runs a thread of its own.
    std::optional<VideoProbe> probe;
    if (options.video == VideoPath::automatic) probe = probeVideoApart();
    RecordingPtr record;
    if (!openRecordOption(options, record)) return 2;
    std::string error;
    if (!startSdlVideo(error)) {
        if (atTerminal()) return runInTerminal(options, std::move(record));
        std::cerr << "texspin: " << error << "; use --terminal or --headless to run without one\n";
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
        settings.look = options.look;
        settings.video = options.video;
        settings.verbose = options.verbose;
        settings.iconPixels = kWindowIconPixels;
        settings.iconSize = kWindowIconSize;
        settings.probe = probe;
        SdlPlatform platform(settings);
        CapturePlatform capture(platform, captureKeySettings(options));
        capture.record = std::move(record);
        status = options.explore ? runExploreDemo(capture, options,
                                                  options.fps.value_or(kDefaultFps), std::cerr)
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
