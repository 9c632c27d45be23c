// texspin: a square spinning about three axes, textured with exact perspective correction.
// The native build: the options choose the mode, and the mode's command runs.
#include <iostream>

#include "app/commands.h"
#include "app/options.h"
#include "app/texture_lookup.h"
#include "platform/stop_signals.h"

namespace {

// Each mode's command.
int runMode(const Options& options) {
    switch (options.mode) {
    case RunMode::window:
        return runWindow(options);
    case RunMode::headless:
        return runHeadless(options);
    case RunMode::frame:
        return runFrameCommand(options);
    case RunMode::terminal:
        return runTerminal(options);
    }
    return 2;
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
    // One frame is written and done; the loops end at a stop signal as at a key.
    if (options.mode != RunMode::frame) installStopSignalHandlers();
    const int status = runMode(options);
    if (const int signal = stopSignalReceived()) endWithSignal(signal);
    return status;
}
