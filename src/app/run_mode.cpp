/*
 * Words modes and sets of modes for messages, both from one table, so the order of its rows is the
 * order of the names in a list.
 */
#include "app/run_mode.h"

#include <array>
#include <utility>

namespace {

// Every mode, in the order messages list them, with its name.
constexpr std::array<std::pair<RunMode, const char*>, 4> kModeNames = {{
    {RunMode::window, "the window"},
    {RunMode::headless, "--headless"},
    {RunMode::frame, "--frame"},
    {RunMode::terminal, "--terminal"},
}};

} // namespace

const char* modeName(RunMode mode) {
    for (const auto& [each, name] : kModeNames)
        if (each == mode) return name;
    return "";
}

std::string modeNames(ModeSet modes) {
    // Counting the modes first tells the second loop which separator follows each name: with three
    // modes, left is 2, 1 and 0 after the names, which adds ", ", then " and ", then nothing.
    int left = 0;
    for (const auto& entry : kModeNames) left += (modes & modeSet(entry.first)) != 0;
    std::string names;
    for (const auto& [mode, name] : kModeNames) {
        if ((modes & modeSet(mode)) == 0) continue;
        names += name;
        --left;
        names += left > 1 ? ", " : left == 1 ? " and " : "";
    }
    return names;
}
