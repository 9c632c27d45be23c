#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "capture/record_format.h"
#include "explore/explore_frame.h"

#include "app/angle_triple.h"
#include "app/run_mode.h"

#include "driver/frame_loop.h"
#include "look/look.h"
#include "platform/picture_layout.h"
#include "platform/terminal/mode.h"
#include "platform/video_path.h"

// What the command line asks for. Without arguments it is exactly the demo: a window, the
// texture file from the current directory, the seed from the clock.
struct Options {
    // How the program runs: the window, unless --headless, --frame or --terminal says else.
    // Each option applies to some modes only (the table in options.cpp).
    RunMode mode = RunMode::window;

    std::string texture = kTextureName;
    bool textureGiven = false; // --texture: no other place is looked at
    // Every place looked at for the texture (set by the entry point), for the warning.
    std::vector<std::string> textureTried;

    // One frame to a PNG file: --frame X,Y,Z --output FILE.
    std::optional<std::array<int32_t, 3>> frame;
    std::string output;
    // With --frame: the texture mapping (--mapping) and the outline overlay (--outline).
    ExploreView view;

    // --explore: the demo, in the window or the terminal, held, stepped and turned by hand.
    bool explore = false;

    // The frame loop without a display: --headless --frames N [--dump DIR].
    uint64_t frames = 0; // 0..kMaxFrames
    std::string dumpDir;

    std::optional<uint32_t> seed;

    // Window presentation.
    int scale = 0; // 0: the default window size
    bool fullscreen = false;
    bool squarePixels = false;
    std::optional<int> fps; // passes per second (none: kDefaultFps); 0 runs unpaced
    Scaler scaler = Scaler::sharp;
    Look look = Look::sharp; // --look: the window's, and the mp4 recordings'; Ctrl+F6 switches it
    VideoPath video = VideoPath::automatic; // --video: who draws the window's picture
    bool verbose = false;                   // --verbose: say which, and why

    // --terminal[=MODE]: the mode named, or none for auto (the best the terminal has).
    std::optional<TerminalMode> terminalMode;

    // Capture: --record FILE (the format from the extension); the screenshot and recording
    // keys of the window and the terminal save into --capture-dir, recording as
    // --record-format.
    std::string record;
    std::string captureDir = "capture";
    RecordFormat recordFormat = RecordFormat::mkv;
};

// The most frames --frames takes: a billion, more than five months at 70 a second.
inline constexpr uint64_t kMaxFrames = 1000000000;

struct ParsedOptions {
    bool exit = false; // true: nothing to run, leave with exitCode
    int exitCode = 0;
    Options options;
};

// Parses the command line. --help prints the usage on out (exit 0); a bad option or value
// prints one line on err (exit 2).
ParsedOptions parseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
