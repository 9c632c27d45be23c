// --terminal[=MODE] on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "support/parse_args.h"

namespace {

TEST(TerminalOptions, TheModeIsAutoUnlessNamed) {
    const struct {
        std::vector<const char*> args;
        const char* mode;
    } cases[] = {
        {{"--terminal"}, "auto"},        {{"--terminal", "--seed", "7"}, "auto"},
        {{"--terminal=auto"}, "auto"},   {{"--terminal=kitty"}, "kitty"},
        {{"--terminal=sixel"}, "sixel"}, {{"--terminal=truecolor", "--fps", "35"}, "truecolor"},
        {{"--terminal=256"}, "256"},     {{"--terminal=16", "--record", "x.mkv"}, "16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ParsedOptions p = parseArgs(c.args);
        ASSERT_FALSE(p.exit);
        EXPECT_TRUE(p.options.terminal);
        EXPECT_EQ(p.options.terminalMode, c.mode);
    }
    EXPECT_FALSE(parseArgs({}).options.terminal); // the demo in its window
}

TEST(TerminalOptions, BadUsesExitWithTwoAndOneLine) {
    const std::vector<std::vector<const char*>> bad = {
        {"--terminal=sixels"},
        {"--terminal=ascii", "--seed", "7"},
        {"--terminal", "--headless", "--frames", "3"},
        {"--terminal", "--frame", "0,0,0", "--output", "f.png"},
        {"--terminal", "--capture-dir", "d"},
    };
    for (const auto& args : bad) {
        std::string err;
        const ParsedOptions p = parseArgs(args, &err);
        SCOPED_TRACE(args[0]);
        EXPECT_TRUE(p.exit);
        EXPECT_EQ(p.exitCode, 2);
        EXPECT_EQ(err.rfind("texspin: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

} // namespace
