// texspin --terminal[=MODE]: the demo drawn in the terminal the program runs in; also where a
// run without a display goes when it is at a terminal.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/capture_options.h"
#include "app/commands.h"
#include "app/demo_loop.h"
#include "capture/capture_platform.h"
#include "driver/frame_loop.h"
#include "platform/stop_signals.h"
#include "platform/terminal/query.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_platform.h"

bool atTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

namespace {

// Why an image mode asked for cannot be drawn through the multiplexer the program runs in,
// and what to do; empty where it can.
std::string imageModeRefusal(std::optional<TerminalMode> mode) {
    if (!mode || !isImageMode(*mode)) return {};
    const Multiplexer multiplexer = readTerminalEnvironment().multiplexer;
    if (multiplexer == Multiplexer::none) return {};
    const char* name = multiplexer == Multiplexer::tmux ? "tmux" : "GNU screen";
    return std::string("--terminal=") + terminalModeName(*mode) + " draws nothing inside " +
           name + ", which does not pass images on to the terminal; use --terminal (auto) or " +
           "--terminal=truecolor there, or run texspin outside " + name;
}

} // namespace

int runTerminal(const Options& options) {
    RecordingPtr record;
    if (!openRecordOption(options, record)) return 2;
    return runInTerminal(options, std::move(record));
}

int runInTerminal(const Options& options, RecordingPtr record) {
    TerminalSettings settings;
    settings.mode = options.terminalMode;
    if (const std::string refusal = imageModeRefusal(settings.mode); !refusal.empty()) {
        std::cerr << "texspin: " << refusal << '\n';
        return 2;
    }
    settings.fps = options.fps;
    settings.explore = options.explore;
    int status = 0;
    bool hungUp = false; // the terminal itself is gone, not only sent SIGHUP
    // What the loop and the capture keys have to say (a texture warning, a screenshot saved)
    // would land on the demo's screen and be gone with it: it is told once the terminal is back.
    std::ostringstream told;
    {
        TerminalPlatform platform(settings);
        CaptureKeySettings keys = captureKeySettings(options);
        keys.err = &told; // what the capture keys say, too
        CapturePlatform capture(platform, std::move(keys));
        capture.record = std::move(record);
        status = options.explore ? runExploreDemo(capture, options,
                                                  options.fps.value_or(kDefaultFps), told)
                                 : runDemoLoop(capture, options, told);
        platform.setVideoMode(kModeText); // when the loop ended before the terminal was left
        if (capture.hotkey) toggleHotkeyRecording(capture);
        std::cerr << told.str();
        hungUp = platform.tty.gone || !platform.failure().empty();
        if (terminalHangupSignal() != 0) {
            // told below, once the recording is finished
        } else if (!platform.failure().empty()) {
            std::cerr << "texspin: " << platform.failure() << '\n';
            status = 1;
        } else if (platform.tty.gone) {
            std::cerr << "texspin: the terminal went away\n";
            status = 1;
        }
        if (options.verbose) {
            const double seconds = (platform.lastShownMs - platform.firstShownMs) / 1000.0;
            std::cerr << "texspin: terminal mode " << terminalModeName(platform.mode)
                      << (settings.mode ? " (asked for)" : " (chosen by itself)") << ", "
                      << platform.shown << " frames shown";
            if (platform.shown > 1 && seconds > 0)
                std::cerr << " in " << seconds << " s: " << (platform.shown - 1) / seconds
                          << " a second";
            std::cerr << '\n';
        }
        if (!finishCaptureRecordings(capture)) status = 1;
    }
    // The connection dropped: the program ends as the hangup would have ended it, saying so
    // where its errors may still be read (a log, a file the shell sends them to).
    if (terminalHangupSignal() != 0 && stopSignalReceived() == 0) {
        if (hungUp) std::cerr << "texspin: the terminal hung up\n" << std::flush;
        endWithSignal(SIGHUP);
    }
    return status;
}
