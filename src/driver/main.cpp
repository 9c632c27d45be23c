// texspin: a square spinning about three axes, textured with exact perspective correction.
// The native build: options, then one frame to a file, the loop without a window, or the
// demo in an SDL2 window.
#include <iostream>

#include "driver/commands.h"
#include "driver/frame_loop.h"
#include "driver/options.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/stop_signals.h"

namespace {

int runWindowed(const Options& options) {
    std::string error;
    if (!startSdlVideo(error)) {
        std::cerr << "texspin: no display to open a window on (" << error
                  << "); use --headless to run without one\n";
        return 1;
    }
    int status = 0;
    {
        SdlPlatform platform(
            SdlWindowSettings{options.scale, options.fullscreen, options.squarePixels, options.fps});
        FrameLoopConfig config;
        config.textureFile = options.texture;
        config.seed = options.seed;
        status = runFrameLoop(platform, config, std::cerr);
        if (!platform.error.empty()) {
            std::cerr << "texspin: " << platform.error << "; use --headless to run without a "
                      << "window\n";
            status = 1;
        }
    }
    stopSdlVideo();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(argc, argv, std::cout, std::cerr);
    if (parsed.exit) return parsed.exitCode;
    const Options& options = parsed.options;
    if (options.frame) return runFrameCommand(options);
    installStopSignalHandlers();
    const int status = options.headless ? runHeadless(options) : runWindowed(options);
    if (const int signal = stopSignalReceived()) endWithSignal(signal);
    return status;
}
