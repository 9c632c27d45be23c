#pragma once

#include <cstdint>
#include <string>

// The ways the native program runs, chosen once from the command line. Explore mode is not a
// way of its own: it changes how the window and the terminal run the demo.
enum class RunMode : uint8_t {
    window,   // the demo in a window (the default; in the terminal when no window can open)
    headless, // --headless: the frame loop without a display
    frame,    // --frame: one frame to a PNG file
    terminal, // --terminal: the demo drawn in the terminal
};

// A set of modes: the modes an option applies to.
using ModeSet = uint8_t;

constexpr ModeSet modeSet(RunMode mode) {
    return static_cast<ModeSet>(1u << static_cast<unsigned>(mode));
}
constexpr ModeSet operator|(RunMode a, RunMode b) {
    return static_cast<ModeSet>(modeSet(a) | modeSet(b));
}
constexpr ModeSet operator|(ModeSet set, RunMode mode) {
    return static_cast<ModeSet>(set | modeSet(mode));
}

inline constexpr ModeSet kEveryMode =
    RunMode::window | RunMode::headless | RunMode::frame | RunMode::terminal;
// Where the demo runs with a person watching, and so where the capture keys are.
inline constexpr ModeSet kShownModes = RunMode::window | RunMode::terminal;

// How a message names the mode: "the window", "--headless", "--frame", "--terminal".
const char* modeName(RunMode mode);

// "the window", "the window and --terminal", "--headless, --frame and --terminal".
std::string modeNames(ModeSet modes);
