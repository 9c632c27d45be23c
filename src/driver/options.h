#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/scaler.h"

// What the command line asks for. Without arguments it is exactly the demo: a window, the
// texture file from the current directory, the seed from the clock.
struct Options {
    std::string texture = "s_brivel.pcx";

    // One frame to a PNG file: --frame X,Y,Z --output FILE.
    std::optional<std::array<int32_t, 3>> frame;
    std::string output;

    // The frame loop without a window: --headless --frames N [--dump DIR].
    bool headless = false;
    uint64_t frames = 0;
    std::string dumpDir;

    std::optional<uint32_t> seed;

    // Window presentation.
    int scale = 0; // 0: the default window size
    bool fullscreen = false;
    bool squarePixels = false;
    std::optional<int> fps; // passes per second (none: 70); 0 runs unpaced
    Scaler scaler = Scaler::sharp;
};

struct ParsedOptions {
    bool exit = false; // true: nothing to run, leave with exitCode
    int exitCode = 0;
    Options options;
};

// Parses the command line. --help prints the usage on out (exit 0); a bad option or value
// prints one line on err (exit 2).
ParsedOptions parseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "X,Y,Z", each a whole number 0..360.
std::optional<std::array<int32_t, 3>> parseAngleTriple(const std::string& text);
