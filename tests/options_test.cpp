/*
 * Feeds command lines to the option parser and compares the settings, the exit status and the
 * exact error text. Whole lines go through parseArgs, which fills a string with the complaint when
 * given one; the help and version tests call parseOptions with streams of their own, and the
 * smaller parsers and the option table are also driven directly. A refused line has exit set,
 * status 2 and a single line of error, while --help and --version set exit with status 0. The
 * tests therefore look at exit before they trust the options. Ranges and lists of names are
 * spelled out in the expected messages, so changing one in the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/option_table.h"
#include "app/option_values.h"
#include "app/options.h"
#include "support/parse_args.h"

namespace {

TEST(OptionsTest, NoArgumentsIsTheDemo) {
    const ParsedOptions p = parseArgs({});
    EXPECT_FALSE(p.exit);
    EXPECT_EQ(p.options.texture, "s_brivel.pcx");
    EXPECT_FALSE(p.options.textureGiven); // so the installed copy may stand in
    // frame is an optional, so this asks whether a triple was given at all; 0,0,0 would count as
    // given.
    EXPECT_FALSE(p.options.frame);
    EXPECT_EQ(p.options.mode, RunMode::window);
    EXPECT_FALSE(p.options.seed);
    EXPECT_FALSE(p.options.fps);
    EXPECT_EQ(p.options.scaler, Scaler::sharp);
    EXPECT_EQ(p.options.video, VideoPath::automatic);
    EXPECT_FALSE(p.options.verbose);
}

TEST(OptionsTest, AngleTriples) {
    using Triple = std::array<int32_t, 3>;
    EXPECT_EQ(parseAngleTriple("0,0,0"), (Triple{0, 0, 0}));
    EXPECT_EQ(parseAngleTriple("360,89,1"), (Triple{360, 89, 1}));
    // Each text breaks one rule: exactly three numbers, digits only, 0..360 inclusive. The last
    // one does not even fit in 32 bits, so it must be refused and not wrapped into the range.
    for (const char* bad : {"", "1,2", "1,2,3,4", "361,0,0", "-1,0,0", "+1,0,0", "1.5,0,0",
                            "1, 2,3", "a,b,c", "1,2,3,", "99999999999,0,0"})
        EXPECT_FALSE(parseAngleTriple(bad)) << bad;
}

TEST(OptionsTest, BadCommandLinesExitWithTwoAndOneLine) {
    // Some of these are bad only as a whole: each option is known and its value is fine, but its
    // partner is missing or the two cannot go together. The first word labels a failure, so no
    // case may be empty.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--frame", "1,2,3"}, // no --output
        {"--frame", "400,0,0", "--output", "f.png"},
        {"--frame"},           // missing value
        {"--output", "f.png"}, // --output without --frame
        {"--headless"},        // no --frames
        {"--headless", "--frames", "x"},
        {"--frames", "3"}, // --frames without --headless
        {"--seed", "-1"},
        {"--scale", "0"},
        {"--fps", "-5"},
        {"--scaler", "linear"},
        {"--scaler"},
        {"--mapping", "affine"}, // --mapping and --outline without --frame
        {"--outline"},
        {"--frame", "1,2,3", "--output", "f.png", "--mapping", "perspective"},
        {"--explore", "--headless", "--frames", "3"},
        {"--explore", "--frame", "1,2,3", "--output", "f.png"},
        {"--video", "opengl"},
        {"--video"},
    };
    for (const auto& args : bad) {
        std::string err;
        const ParsedOptions p = parseArgs(args, &err);
        EXPECT_TRUE(p.exit) << args[0];
        EXPECT_EQ(p.exitCode, 2) << args[0];
        // Counting line ends makes sure that one mistake does not bring a second complaint or a
        // usage text after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Every complaint in one voice: the option, what it needs, what it got; an unknown option
// with a pointer to --help. Exit status 2 and exactly that one line.
TEST(OptionsTest, BadCommandLinesSayWhatIsWrongInOneVoice) {
    struct Case {
        std::vector<const char*> args;
        // The message alone; the program name in front and the line end are added in the
        // comparison.
        const char* line;
    };
    // Besides plain wrong values, the cases fix some finer rules. An option that needs a value
    // takes the next word even if it looks like an option, so --frame --output complains about
    // '--output'. "--scale=" counts as no value, but a separate empty word counts as a value and
    // is shown as ''. 18446744073709551615 is what -1 becomes in 64 unsigned bits and the number
    // after it no longer fits, so both must be refused with their text as typed. A PNG name is
    // judged by its last extension, dot included: 'png' and 'f.png.gz' both fail.
    const std::vector<Case> cases = {
        {{"--scale", "abc"}, "--scale needs a whole number 1..16, got 'abc'"},
        {{"--scale", "17"}, "--scale needs a whole number 1..16, got '17'"},
        {{"--scale", "1.5"}, "--scale needs a whole number 1..16, got '1.5'"},
        {{"--scale="}, "--scale needs a whole number 1..16, got nothing"},
        {{"--seed", "-5"}, "--seed needs a whole number 0..4294967295, got '-5'"},
        {{"--seed=4294967296"}, "--seed needs a whole number 0..4294967295, got '4294967296'"},
        {{"--seed", "+5"}, "--seed needs a whole number 0..4294967295, got '+5'"},
        {{"--seed", " 5"}, "--seed needs a whole number 0..4294967295, got ' 5'"},
        {{"--fps", "1001"}, "--fps needs a whole number 0..1000, got '1001'"},
        {{"--fps"}, "--fps needs a whole number 0..1000, got nothing"},
        {{"--headless", "--frames", "-1"}, "--frames needs a whole number 0..1000000000, got '-1'"},
        {{"--headless", "--frames", "-3", "--dump", "d"},
         "--frames needs a whole number 0..1000000000, got '-3'"},
        {{"--headless", "--frames", "18446744073709551616"},
         "--frames needs a whole number 0..1000000000, got '18446744073709551616'"},
        {{"--headless", "--frames", "18446744073709551615"},
         "--frames needs a whole number 0..1000000000, got '18446744073709551615'"},
        {{"--headless", "--frames", "1000000001"},
         "--frames needs a whole number 0..1000000000, got '1000000001'"},
        {{"--frame", "400,0,0", "--output", "f.png"},
         "--frame needs three whole numbers 0..360 as X,Y,Z, got '400,0,0'"},
        {{"--frame", "--output", "f.png"},
         "--frame needs three whole numbers 0..360 as X,Y,Z, got '--output'"},
        {{"--frame"}, "--frame needs three whole numbers 0..360 as X,Y,Z, got nothing"},
        {{"--scaler", "linear"}, "--scaler needs one of sharp, nearest, integer, got 'linear'"},
        {{"--scaler", "Sharp"}, "--scaler needs one of sharp, nearest, integer, got 'Sharp'"},
        {{"--record-format", "avi"}, "--record-format needs one of mkv, mp4, gif, apng, got 'avi'"},
        {{"--texture"}, "--texture needs a file name, got nothing"},
        {{"--headless", "--frames", "1", "--dump"}, "--dump needs a folder name, got nothing"},
        {{"--bogus"}, "unknown option '--bogus'; texspin --help lists the options"},
        {{"--seed", "1", "-x"}, "unknown option '-x'; texspin --help lists the options"},
        {{"frames"}, "unexpected argument 'frames'; texspin --help lists the options"},
        {{"--seed", "1", "--seed", "2"}, "--seed is given more than once"},
        {{"--frame", "1,2,3", "--output", "f.jpg"},
         "--output writes a PNG file: its name must end in .png, not 'f.jpg'"},
        {{"--frame", "1,2,3", "--output", "png"},
         "--output writes a PNG file: its name must end in .png, not 'png'"},
        {{"--frame", "1,2,3", "--output", "f.png.gz"},
         "--output writes a PNG file: its name must end in .png, not 'f.png.gz'"},
        {{"--record", "f.avi"},
         "--record FILE must end in one of .mkv, .mp4, .gif, .png, .apng, not 'f.avi'"},
        {{"--headless", "--frames", "1", "--dump", ""}, "--dump needs a folder name, got ''"},
        {{"--capture-dir", ""}, "--capture-dir needs a folder name, got ''"},
        {{"--texture", ""}, "--texture needs a file name, got ''"},
    };
    for (const Case& c : cases) {
        std::string err;
        const ParsedOptions p = parseArgs(c.args, &err);
        EXPECT_TRUE(p.exit) << c.line;
        EXPECT_EQ(p.exitCode, 2) << c.line;
        // The whole text is compared, so an extra line or a lost full quote of the value fails as
        // well.
        EXPECT_EQ(err, std::string("texspin: ") + c.line + "\n");
    }
}

TEST(OptionsTest, WholeNumbersAtTheEdgesOfTheirRanges) {
    // The top of the --frames range and the bottom of the --seed range. Just past them, 1000000001
    // and -1 are refused in the tests above.
    ParsedOptions p = parseArgs({"--headless", "--frames", "1000000000", "--seed", "0"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.frames, 1000000000u);
    EXPECT_EQ(p.options.seed, 0u);
    p = parseArgs({"--scale", "16", "--fps", "0"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.scale, 16);
    EXPECT_EQ(p.options.fps, 0);
    // The other ends of --scale and --fps, this time with the value joined by =, which must read
    // the same as a separate word.
    p = parseArgs({"--scale=1", "--fps=1000", "--record-format", "apng"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.scale, 1);
    EXPECT_EQ(p.options.fps, 1000);
    EXPECT_EQ(p.options.recordFormat, RecordFormat::apng);
    // Unlike the names of choices, where 'Sharp' is refused, the extension may be in either case.
    // The dot in the folder name must not be taken for the start of the extension.
    for (const char* name : {"f.PNG", "dir.d/F.Png"}) {
        p = parseArgs({"--frame", "0,0,0", "--output", name});
        EXPECT_FALSE(p.exit) << name;
    }
}

// The whole numbers of the command line and of the page's URL (?seed, ?fps).
TEST(OptionsTest, WholeNumberText) {
    for (const char* good : {"0", "7", "1000"})
        EXPECT_EQ(parseWholeNumber(good, 0, 1000), std::stoull(good)) << good;
    // Only the ASCII digits count: no sign, space, hex or exponent, even where the value would
    // fit, as 1e3 = 1000 would. The last text is a digit one from another script. 1001 is well
    // formed but one above the maximum.
    for (const char* bad : {"", "-0", "+1", "1 ", " 1", "0x10", "1e3", "1001", "١"})
        EXPECT_FALSE(parseWholeNumber(bad, 0, 1000)) << bad;
    EXPECT_FALSE(parseWholeNumber("4", 5, 9));
    // With the maximum at the top of the type, the range check alone cannot catch this one: the
    // reader has to notice the overflow itself. The largest value that fits must still be taken.
    EXPECT_FALSE(parseWholeNumber("99999999999999999999999", 0, UINT64_MAX));
    EXPECT_EQ(parseWholeNumber("18446744073709551615", 0, UINT64_MAX), UINT64_MAX);
}

// The declarations other options are made with: a whole number with its range, a choice
// among names, and a choice whose value may be left out (--mode alone, or --mode=NAME).
TEST(OptionsTest, TheTableDeclaresOptionsInOneVoice) {
    enum class Mode { none, plain, fancy, automatic };
    struct Case {
        std::vector<const char*> args;
        Mode mode;
        uint32_t count;
        const char* error; // empty: taken
    };
    // --mode may stand alone, so followed by --count it takes no value and becomes automatic.
    // --count must have a value, so followed by --mode it takes that word and refuses it. The
    // complaint about 'odd' lists plain and fancy but not the empty name, which nobody can type as
    // a choice.
    const std::vector<Case> cases = {
        {{}, Mode::none, 0, ""},
        {{"--mode", "--count", "3"}, Mode::automatic, 3, ""},
        {{"--count", "3", "--mode"}, Mode::automatic, 3, ""},
        {{"--mode=fancy"}, Mode::fancy, 0, ""},
        {{"--mode", "plain"}, Mode::plain, 0, ""},
        {{"--mode=odd"}, Mode::none, 0, "--mode needs one of plain, fancy, got 'odd'"},
        {{"--count", "10"}, Mode::none, 0, "--count needs a whole number 2..9, got '10'"},
        {{"--count", "--mode"}, Mode::none, 0, "--count needs a whole number 2..9, got '--mode'"},
        {{"--other"}, Mode::none, 0, "unknown option '--other'; texspin --help lists the options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The table and the variables it fills are new for each case, so a value from one line
        // cannot pass for the result of the next.
        OptionTable table("test");
        Mode mode = Mode::none;
        uint32_t count = 0;
        // The empty name holds the value for --mode alone. It goes together with expected(0, 1),
        // which allows the value to be left out.
        addChoiceOption(table, "--mode", kEveryMode, mode,
                        {{"plain", Mode::plain}, {"fancy", Mode::fancy}, {"", Mode::automatic}},
                        "how")
            ->expected(0, 1);
        addWholeOption(table, "--count", kEveryMode, count, 2, 9, "how many");
        // The parser expects the program name first, as main gets it, so a copy of the case gets
        // one put in front.
        std::vector<const char*> argv = c.args;
        argv.insert(argv.begin(), "texspin");
        std::string error;
        const OptionsRead read =
            parseOptionTable(table, static_cast<int>(argv.size()), argv.data(), error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(read, *c.error ? OptionsRead::bad : OptionsRead::ok);
        // After a complaint the variables are not looked at, so the mode and count in the refused
        // rows promise nothing.
        if (*c.error) continue;
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(count, c.count);
    }
}

// One mode, from the one option that names it; every other option applies to the modes of its
// table, and given in another costs one line naming the option and the mode, and status 2.
TEST(OptionsTest, OptionsApplyToTheirModesOnly) {
    struct Case {
        std::vector<const char*> args;
        // Compared only when the line is taken; in the refused rows it just says which mode the
        // case is about.
        RunMode mode;
        const char* line; // empty: taken
    };
    // --explore is not a mode of its own: it goes with the window or --terminal. Without a mode
    // option the window is meant, so --dump alone is refused there. --look depends on the
    // recording too: headless takes it with r.mp4 but not without a recording, and --terminal
    // refuses it with r.gif, while the window takes it even with r.mkv. Two modes at once are
    // named in a fixed order, not as typed: --terminal --headless is reported as "--headless and
    // --terminal".
    const std::vector<Case> cases = {
        {{"--explore", "--scale", "2", "--video", "cpu", "--verbose", "--capture-dir", "c"},
         RunMode::window,
         ""},
        {{"--explore", "--terminal", "--capture-dir", "c", "--record-format", "gif", "--fps", "9"},
         RunMode::terminal,
         ""},
        {{"--headless", "--frames", "2", "--fps", "35", "--record", "r.mkv", "--seed", "3"},
         RunMode::headless,
         ""},
        {{"--frame", "1,2,3", "--output", "f.png", "--mapping", "affine", "--texture", "t.pcx"},
         RunMode::frame,
         ""},
        {{"--headless", "--frames", "2", "--scale", "4"},
         RunMode::headless,
         "--scale does not apply to --headless, only to the window"},
        {{"--headless", "--frames", "2", "--video", "gpu"},
         RunMode::headless,
         "--video does not apply to --headless, only to the window"},
        {{"--headless", "--frames", "2", "--record-format", "mp4"},
         RunMode::headless,
         "--record-format does not apply to --headless, only to the window and --terminal"},
        {{"--explore", "--headless", "--frames", "3"},
         RunMode::headless,
         "--explore does not apply to --headless, only to the window and --terminal"},
        {{"--frame", "1,2,3", "--output", "f.png", "--fps", "5"},
         RunMode::frame,
         "--fps does not apply to --frame, only to the window, --headless and --terminal"},
        {{"--frame", "1,2,3", "--output", "f.png", "--seed", "3"},
         RunMode::frame,
         "--seed does not apply to --frame, only to the window, --headless and --terminal"},
        {{"--terminal", "--square-pixels"},
         RunMode::terminal,
         "--square-pixels does not apply to --terminal, only to the window"},
        {{"--dump", "d"},
         RunMode::window,
         "--dump does not apply to the window, only to --headless"},
        {{"--outline"}, RunMode::window, "--outline does not apply to the window, only to --frame"},
        {{"--look", "crt", "--record", "r.mkv"}, RunMode::window, ""},
        {{"--headless", "--frames", "2", "--look", "crt", "--record", "r.mp4"},
         RunMode::headless,
         ""},
        {{"--headless", "--frames", "2", "--look", "crt"},
         RunMode::headless,
         "--look applies to the window and to --record FILE.mp4, not to --headless without it"},
        {{"--terminal", "--record", "r.gif", "--look", "sharp"},
         RunMode::terminal,
         "--look applies to the window and to --record FILE.mp4, not to --terminal recording "
         "'r.gif'"},
        {{"--frame", "1,2,3", "--output", "f.png", "--look", "crt"},
         RunMode::frame,
         "--look does not apply to --frame, only to the window, --headless and --terminal"},
        {{"--terminal", "--headless", "--frames", "3"},
         RunMode::terminal,
         "--headless and --terminal cannot be combined"},
        {{"--frame", "1,2,3", "--output", "f.png", "--headless"},
         RunMode::frame,
         "--frame and --headless cannot be combined"},
    };
    for (const Case& c : cases) {
        // The std::string in the middle is needed, since two char pointers cannot be added.
        SCOPED_TRACE(c.args.front() + std::string(" ") + c.args.back());
        std::string err;
        const ParsedOptions p = parseArgs(c.args, &err);
        if (*c.line) {
            EXPECT_TRUE(p.exit && p.exitCode == 2);
            EXPECT_EQ(err, std::string("texspin: ") + c.line + "\n");
        } else {
            EXPECT_FALSE(p.exit) << err;
            EXPECT_EQ(p.options.mode, c.mode);
        }
    }
}

TEST(OptionsTest, GoodCommandLines) {
    ParsedOptions p = parseArgs({"--frame", "3,2,2", "--output", "f.png", "--texture", "t.pcx"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.frame, (std::array<int32_t, 3>{3, 2, 2}));
    EXPECT_EQ(p.options.output, "f.png");
    EXPECT_EQ(p.options.texture, "t.pcx");
    EXPECT_TRUE(p.options.textureGiven);
    // Named on the command line, even the demo's own name is the only place looked at.
    EXPECT_TRUE(parseArgs({"--texture", "s_brivel.pcx"}).options.textureGiven);

    // 4294967295 is the largest 32-bit unsigned number and must arrive whole, without turning
    // negative or being cut.
    p = parseArgs({"--headless", "--frames", "5", "--seed", "4294967295", "--dump", "d"});
    ASSERT_FALSE(p.exit);
    EXPECT_EQ(p.options.frames, 5u);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_EQ(p.options.dumpDir, "d");

    // Each name is tried, including the one for the default, so that a name tied to the wrong
    // scaler shows up.
    for (const auto& [name, scaler] :
         {std::pair{"sharp", Scaler::sharp}, std::pair{"nearest", Scaler::nearest},
          std::pair{"integer", Scaler::integer}}) {
        p = parseArgs({"--scaler", name});
        ASSERT_FALSE(p.exit) << name;
        EXPECT_EQ(p.options.scaler, scaler) << name;
    }

    // The defaults of the exploring options, which the test without arguments leaves out.
    EXPECT_FALSE(parseArgs({}).options.explore);
    EXPECT_EQ(parseArgs({}).options.view.mapping, Mapping::exact);
    p = parseArgs({"--explore", "--seed", "3", "--fps", "35", "--record", "r.mkv"});
    ASSERT_FALSE(p.exit);
    EXPECT_TRUE(p.options.explore);
    for (const auto& [name, mapping] :
         {std::pair{"exact", Mapping::exact}, std::pair{"affine", Mapping::affine},
          std::pair{"difference", Mapping::difference}}) {
        // --outline takes no value. Together with --mapping it lands in the options' view, and
        // both need --frame, so the line has to name an output as well.
        p = parseArgs({"--frame", "1,2,3", "--output", "f.png", "--mapping", name, "--outline"});
        ASSERT_FALSE(p.exit) << name;
        EXPECT_EQ(p.options.view.mapping, mapping) << name;
        EXPECT_TRUE(p.options.view.outline);
    }

    // "auto" gives the same value as leaving --video out; only gpu and cpu show that the option
    // has an effect.
    for (const auto& [name, video] :
         {std::pair{"auto", VideoPath::automatic}, std::pair{"gpu", VideoPath::gpu},
          std::pair{"cpu", VideoPath::cpu}}) {
        p = parseArgs({"--video", name, "--verbose"});
        ASSERT_FALSE(p.exit) << name;
        EXPECT_EQ(p.options.video, video) << name;
        EXPECT_TRUE(p.options.verbose);
    }

    p = parseArgs({"--help"});
    // exit means that the program should stop here, not that something went wrong: the status
    // tells the two apart.
    EXPECT_TRUE(p.exit);
    EXPECT_EQ(p.exitCode, 0);
}

TEST(OptionsTest, VersionAndHelpNameTheVersion) {
    for (const char* flag : {"--version", "--help"}) {
        // Two streams, because what was asked for belongs on the output and the error stream must
        // stay empty.
        std::ostringstream out, err;
        const char* argv[] = {"texspin", flag};
        const ParsedOptions p = parseOptions(2, argv, out, err);
        EXPECT_TRUE(p.exit);
        EXPECT_EQ(p.exitCode, 0);
        // The macro has to be a string literal, as it is joined to the text before it when
        // compiled.
        EXPECT_NE(out.str().find("texspin " TEXSPIN_VERSION), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

// The help shows options as they are typed: --terminal[=MODE] without a space (which the
// parser would take as a separate word), and the range of every whole number.
TEST(OptionsTest, HelpShowsTheFormsTheParserTakes) {
    std::ostringstream out, err;
    const char* argv[] = {"texspin", "--help"};
    parseOptions(2, argv, out, err);
    const std::string help = out.str();
    // The space after --terminal[=MODE] makes sure that the form ends there. The ranges are those
    // of --frames, --seed, --scale and --fps, the same numbers that the complaints quote.
    for (const char* shown : {"--terminal[=MODE] ", "[0..1000000000]", "[0..4294967295]",
                              "[1..16]", "[0..1000]"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << " not in\n" << help;
}

} // namespace
