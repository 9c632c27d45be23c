// texspin: a square spinning about three axes, textured with exact perspective correction.
// The native build: the options choose the mode, and the mode's command runs.
#include <iostream>

#include "app/capture_options.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/texture_lookup.h"
#include "platform/stop_signals.h"

namespace {

// The command of each mode that runs the frame loop.
int runLoopCommand(const Options& options, RecordingPtr record) {
    switch (options.mode) {
    case RunMode::window:
        return runWindow(options, std::move(record));
    case RunMode::headless:
        return runHeadless(options, std::move(record));
    case RunMode::terminal:
        return runTerminal(options, std::move(record));
    case RunMode::frame:
        break;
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
    if (options.mode == RunMode::frame) return runFrameCommand(options);
    installStopSignalHandlers();
    // The --record file is created before the demo starts, so a bad path stops it at once.
    RecordingPtr record;
    const int status =
        openRecordOption(options, record) ? runLoopCommand(options, std::move(record)) : 2;
    if (const int signal = stopSignalReceived()) endWithSignal(signal);
    return status;
}
