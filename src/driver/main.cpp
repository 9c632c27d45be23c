// texspin: a square spinning about three axes, textured with exact perspective correction.
#include <iostream>

#include "driver/commands.h"
#include "driver/options.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(argc, argv, std::cout, std::cerr);
    if (parsed.exit) return parsed.exitCode;
    const Options& options = parsed.options;
    if (options.frame) return runFrameCommand(options);
    if (options.headless) return runHeadless(options);
    return runWindowed(options);
}
