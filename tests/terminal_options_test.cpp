// --terminal[=MODE] on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "support/parse_args.h"

namespace {

// A bare --terminal and --terminal=auto must both leave the mode empty, so that later code can
// tell a choice left open from a named one. The other rows add further options to show that they
// do not disturb it.
TEST(TerminalOptions, TheModeIsAutoUnlessNamed) {
    const struct {
        std::vector<const char*> args;
        std::optional<TerminalMode> mode; // none: auto
    } cases[] = {
        {{"--terminal"}, std::nullopt},
        {{"--terminal", "--seed", "7"}, std::nullopt},
        {{"--terminal=auto"}, std::nullopt},
        {{"--terminal=kitty"}, TerminalMode::kitty},
        {{"--terminal=sixel"}, TerminalMode::sixel},
        {{"--terminal=truecolor", "--fps", "35"}, TerminalMode::truecolor},
        {{"--terminal=256"}, TerminalMode::color256},
        {{"--terminal=16", "--record", "x.mkv"}, TerminalMode::color16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ParsedOptions p = parseArgs(c.args);
        // Fatal, since the options mean nothing once parsing has asked to exit.
        ASSERT_FALSE(p.exit);
        EXPECT_EQ(p.options.mode, RunMode::terminal);
        EXPECT_EQ(p.options.terminalMode, c.mode);
    }
    // Without the option the demo runs in its window.
    EXPECT_EQ(parseArgs({}).options.mode, RunMode::window);
}

// The first two rows name unknown modes; the last two combine --terminal with another way of
// running.
TEST(TerminalOptions, BadUsesExitWithTwoAndOneLine) {
    const std::vector<std::vector<const char*>> bad = {
        {"--terminal=sixels"},
        {"--terminal=ascii", "--seed", "7"},
        {"--terminal", "--headless", "--frames", "3"},
        {"--terminal", "--frame", "0,0,0", "--output", "f.png"},
    };
    for (const auto& args : bad) {
        std::string err;
        const ParsedOptions p = parseArgs(args, &err);
        SCOPED_TRACE(args[0]);
        EXPECT_TRUE(p.exit);
        EXPECT_EQ(p.exitCode, 2);
        EXPECT_EQ(err.rfind("texspin: ", 0), 0u) << err;
        // Exactly one newline, so the message is a single line with no usage text after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

} // namespace
