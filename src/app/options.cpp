/*
 * Reads the command line into Options, or decides that the program should end at once and with
 * which status. parseOptions declares every option with its target and modes, then has the option
 * table parse and check the values. After that come the rules that span several options: one mode
 * at most, nothing outside that mode, and the file names and companions a mode needs. The mode has
 * to be settled before those rules are tested. Help, version and failures all return through two
 * small lambdas that set the exit fields.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "app/option_table.h"
#include "app/page_params.h"

namespace {

// A png file name, whatever the case of its extension.
bool endsInPng(const std::string& path) {
    // size() is unsigned, so for a shorter name the subtraction below would wrap around and substr
    // would throw.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold for letters outside ASCII.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

} // namespace

namespace {

// A value that may only follow after '=' (--terminal[=MODE]) is shown joined to the name, as it
// is typed: with a space between, the parser would take it as a word of its own.
class HelpFormatter : public CLI::Formatter {
  public:
    // Chosen by the type name alone: "[=MODE]" is returned without the space the base formatter's
    // text would have, giving --terminal[=MODE]. Other options keep CLI11's layout.
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (opt->get_type_name().rfind("[=", 0) == 0) return opt->get_type_name();
        return CLI::Formatter::make_option_opts(opt);
    }
};

} // namespace

ParsedOptions parseOptions(int argc, const char* const* argv, std::ostream& out,
                           std::ostream& err) {
    // The options below store straight into this object through references, so it has to live
    // until the parse is over.
    ParsedOptions parsed;
    Options& o = parsed.options;
    OptionTable table{"texspin " TEXSPIN_VERSION
                      ": a textured square spinning in VGA mode 13h. Without options it\n"
                      "runs the demo in a window until a key is pressed."};
    CLI::App& app = table.app;
    app.formatter(std::make_shared<HelpFormatter>());
    // Set after the formatter is replaced, since the width belongs to the formatter object and
    // would be lost with the old one.
    app.get_formatter()->column_width(26);

    // Each option with the modes it applies to: given in any other, it is refused.
    constexpr ModeSet kAll = kEveryMode;
    constexpr ModeSet kWindow = modeSet(RunMode::window);
    constexpr ModeSet kHeadless = modeSet(RunMode::headless);
    constexpr ModeSet kFrame = modeSet(RunMode::frame);
    constexpr ModeSet kTerminal = modeSet(RunMode::terminal);
    // The modes that run passes one after another; a single frame has no use for a seed, a pace or
    // a recording.
    constexpr ModeSet kLoop = RunMode::window | RunMode::headless | RunMode::terminal;
    constexpr ModeSet kShown = kShownModes;

    bool version = false;
    // Only a place for the flag to be stored: the mode is taken from given("--headless") further
    // down.
    bool headless = false;
    addFlagOption(table, "--version", kAll, version, "print the program's name and version");
    addTextOption(table, "--texture", kAll, o.texture,
                  "PCX texture (default: " + std::string(kTextureName) + " here or installed)",
                  "FILE");
    // A triple that does not parse leaves o.frame empty, and returning false makes
    // parseOptionTable complain with kAngleTripleNeeds.
    addValueOption(
        table, "--frame", kFrame, kAngleTripleNeeds,
        [&o](const std::string& text) {
            o.frame = parseAngleTriple(text);
            return o.frame.has_value();
        },
        "draw one frame at spin angles X,Y,Z (0..360) to --output", "X,Y,Z");
    addTextOption(table, "--output", kFrame, o.output, "PNG file written by --frame", "FILE");
    addChoiceOption(table, "--mapping", kFrame, o.view.mapping,
                    choicesNamed<Mapping>(kMappingNames),
                    "with --frame: exact (default), affine or difference", "NAME");
    addFlagOption(table, "--outline", kFrame, o.view.outline,
                  "with --frame: the faces' outlines and span rows drawn over it");
    addFlagOption(table, "--explore", kShown, o.explore,
                  "pause (Space), step (Left/Right), turn (drag, wheel), compare (M, O)");
    addFlagOption(table, "--headless", kHeadless, headless, "run the frame loop without a window");
    // The bare form and auto both store an empty optional, so the two are the same from here on.
    // The empty name never shows in a complaint, as choiceNeeds leaves it out.
    std::vector<std::pair<std::string, std::optional<TerminalMode>>> terminalModes = {
        {"", std::nullopt}, {"auto", std::nullopt}};
    for (const auto& [name, mode] : kTerminalModeNames) terminalModes.emplace_back(name, mode);
    // The minimum of 0 given by expected also tells optionWithoutValue to accept --terminal with
    // another option right after it.
    addChoiceOption(table, "--terminal", kTerminal, o.terminalMode, std::move(terminalModes),
                    "draw in this terminal: auto, kitty, sixel, truecolor, 256, 16", "[=MODE]")
        ->expected(0, 1);
    addWholeOption(table, "--frames", kHeadless, o.frames, 0, kMaxFrames,
                   "with --headless: stop after N frames");
    addTextOption(table, "--dump", kHeadless, o.dumpDir,
                  "with --headless: write every frame as DIR/frame-NNNNN.png", "DIR",
                  "a folder name");
    // The upper limit is the largest value o.seed can hold, so the cast in assignWhole loses
    // nothing.
    addWholeOption(table, "--seed", kLoop, o.seed, 0, UINT32_MAX,
                   "seed for the spin speeds (default: the clock)", "S");
    addWholeOption(table, "--scale", kWindow, o.scale, 1, 16,
                   "window size as a multiple of 320x240 (default 3)");
    addFlagOption(table, "--fullscreen", kWindow, o.fullscreen, "fill the desktop");
    addFlagOption(table, "--square-pixels", kWindow, o.squarePixels,
                  "show 320x200 without the 4:3 stretch");
    addWholeOption(table, "--fps", kLoop, o.fps, 0, kMaxFps,
                   "frames per second on any display (default " + std::to_string(kDefaultFps) +
                       "); 0: unpaced");
    addTextOption(table, "--record", kLoop, o.record,
                  "record every frame to FILE (.mkv .mp4 .gif .png .apng)", "FILE");
    addTextOption(table, "--capture-dir", kShown, o.captureDir,
                  "folder of screenshots and recordings (capture)", "DIR", "a folder name");
    // Used for recordings started by key; --record takes its format from the file's extension
    // instead.
    addChoiceOption(table, "--record-format", kShown, o.recordFormat,
                    choicesNamed<RecordFormat>(kRecordFormatNames),
                    "what Ctrl+F7 records: mkv, mp4, gif, apng", "F");
    addChoiceOption(table, "--scaler", kWindow, o.scaler, choicesNamed<Scaler>(kScalerNames),
                    "sharp (default), nearest or integer");
    addChoiceOption(table, "--look", kLoop, o.look, choicesNamed<Look>(kLookNames),
                    "sharp (default) or crt: as a VGA monitor showed it (Ctrl+F6 switches)",
                    "LOOK");
    addChoiceOption(table, "--video", kWindow, o.video, choicesNamed<VideoPath>(kVideoPathNames),
                    "who scales the window: auto (default), gpu (the renderer) or cpu", "PATH");
    addFlagOption(table, "--verbose", kShownModes, o.verbose,
                  "say on stderr how the window or terminal is drawn");

    // Returns the result as well as filling it in, so that each check below can end with a single
    // return statement.
    auto fail = [&](const std::string& message) {
        err << "texspin: " << message << '\n';
        parsed.exit = true;
        parsed.exitCode = 2;
        return parsed;
    };

    // What was asked for has to reach out: a full disk or a closed pipe is no success.
    auto told = [&](const std::string& what) {
        // Cleared so that an older error is not given as the reason. The stream is tested only
        // after the flush, because buffered text can fail as late as that.
        errno = 0;
        out.flush();
        parsed.exit = true;
        // The exit code is still 0 here, which makes a delivered text a success.
        if (out) return parsed;
        err << "texspin: cannot write " << what << " to the standard output"
            << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << '\n';
        parsed.exitCode = 1;
        return parsed;
    };

    std::string error;
    // Values are checked one by one in here; what options mean together is tested only after ok.
    switch (parseOptionTable(table, argc, argv, error)) {
    case OptionsRead::help:
        out << app.help();
        return told("the help");
    case OptionsRead::bad:
        return fail(error);
    case OptionsRead::ok:
        break;
    }

    // Comes before the mode rules, so --version prints even beside options that would not go
    // together, as long as each of them parsed.
    if (version) {
        out << "texspin " << TEXSPIN_VERSION << '\n';
        return told("the version");
    }
    // Asks whether an option was typed, which its value cannot tell: --frames 0 leaves the same
    // number as no --frames at all.
    const auto given = [&table](const char* name) { return optionGiven(table, name); };
    o.textureGiven = given("--texture");

    // The mode, from the one option that names it.
    const char* modeOption = nullptr;
    // The order of this list, not of the command line, decides the wording: "--headless --frame
    // 1,2,3" gives "--frame and --headless cannot be combined". With none of the three given,
    // o.mode stays at the window.
    for (const auto& [name, mode] :
         {std::pair{"--frame", RunMode::frame}, std::pair{"--headless", RunMode::headless},
          std::pair{"--terminal", RunMode::terminal}}) {
        if (!given(name)) continue;
        if (modeOption)
            return fail(std::string(modeOption) + " and " + name + " cannot be combined");
        modeOption = name;
        o.mode = mode;
    }
    // Needs the final mode, so it follows the loop. From here on an option of another mode is
    // known to be absent.
    if (const std::string outside = optionOutsideMode(table, o.mode); !outside.empty())
        return fail(outside);

    if (o.mode == RunMode::frame) {
        // An empty output can only mean that --output was not given, since the option itself
        // refuses empty text.
        if (o.output.empty()) return fail("--frame needs --output FILE.png");
        if (!endsInPng(o.output))
            return fail("--output writes a PNG file: its name must end in .png, not '" + o.output +
                        "'");
    }
    // Tested by presence and not by value, because 0 frames is a valid request.
    if (o.mode == RunMode::headless && !given("--frames"))
        return fail("--headless needs --frames N");
    // Refused here, before any mode starts, so that a name without a known format does not first
    // open a window or a terminal.
    if (given("--record") && !recordFormatForPath(o.record))
        return fail("--record FILE must end in one of " + std::string(kRecordExtensions) +
                    ", not '" + o.record + "'");
    // Outside the window only an mp4 recording is drawn in a look.
    if (given("--look") && o.mode != RunMode::window &&
        recordFormatForPath(o.record) != RecordFormat::mp4)
        return fail("--look applies to the window and to --record FILE.mp4, not to " +
                    std::string(modeName(o.mode)) +
                    (o.record.empty() ? std::string(" without it") : " recording '" + o.record + "'"));
    return parsed;
}
