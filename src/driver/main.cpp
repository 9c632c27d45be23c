// texspin: a square spinning about three axes, textured with exact perspective correction.
#include <iostream>

#include "driver/commands.h"
#include "driver/options.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/stop_signals.h"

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
