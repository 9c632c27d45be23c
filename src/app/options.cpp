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
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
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
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (opt->get_type_name().rfind("[=", 0) == 0) return opt->get_type_name();
        return CLI::Formatter::make_option_opts(opt);
    }
};

} // namespace

ParsedOptions parseOptions(int argc, const char* const* argv, std::ostream& out,
                           std::ostream& err) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    OptionTable table{"texspin " TEXSPIN_VERSION
                      ": a textured square spinning in VGA mode 13h. Without options it\n"
                      "runs the demo in a window until a key is pressed."};
    CLI::App& app = table.app;
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(26);

    bool version = false;
    addFlagOption(table, "--version", version, "print the program's name and version");
    addTextOption(table, "--texture", o.texture,
                  "PCX texture (default: s_brivel.pcx here or installed)", "FILE");
    addValueOption(
        table, "--frame", kAngleTripleNeeds,
        [&o](const std::string& text) {
            o.frame = parseAngleTriple(text);
            return o.frame.has_value();
        },
        "draw one frame at spin angles X,Y,Z (0..360) to --output", "X,Y,Z");
    addTextOption(table, "--output", o.output, "PNG file written by --frame", "FILE");
    addChoiceOption(table, "--mapping", o.view.mapping,
                    {{"exact", Mapping::exact},
                     {"affine", Mapping::affine},
                     {"difference", Mapping::difference}},
                    "with --frame: exact (default), affine or difference", "NAME");
    addFlagOption(table, "--outline", o.view.outline,
                  "with --frame: the faces' outlines and span rows drawn over it");
    addFlagOption(table, "--explore", o.explore,
                  "pause (Space), step (Left/Right), turn (drag, wheel), compare (M, O)");
    addFlagOption(table, "--headless", o.headless, "run the frame loop without a window");
    addChoiceOption(table, "--terminal", o.terminalMode,
                    {{"", "auto"},
                     {"auto", "auto"},
                     {"kitty", "kitty"},
                     {"sixel", "sixel"},
                     {"truecolor", "truecolor"},
                     {"256", "256"},
                     {"16", "16"}},
                    "draw in this terminal: auto, kitty, sixel, truecolor, 256, 16", "[=MODE]")
        ->expected(0, 1);
    addWholeOption(table, "--frames", o.frames, 0, kMaxFrames,
                   "with --headless: stop after N frames");
    addTextOption(table, "--dump", o.dumpDir,
                  "with --headless: write every frame as DIR/frame-NNNNN.png", "DIR",
                  "a folder name");
    addWholeOption(table, "--seed", o.seed, 0, UINT32_MAX,
                   "seed for the spin speeds (default: the clock)", "S");
    addWholeOption(table, "--scale", o.scale, 1, 16, "window size as a multiple of 320x240 (default 3)");
    addFlagOption(table, "--fullscreen", o.fullscreen, "fill the desktop");
    addFlagOption(table, "--square-pixels", o.squarePixels, "show 320x200 without the 4:3 stretch");
    addWholeOption(table, "--fps", o.fps, 0, kMaxFps,
                   "frames per second on any display (default 70); 0: unpaced");
    addTextOption(table, "--record", o.record,
                  "record every frame to FILE (.mkv .mp4 .gif .png .apng)", "FILE");
    addTextOption(table, "--capture-dir", o.captureDir,
                  "folder of screenshots and recordings (capture)", "DIR", "a folder name");
    addChoiceOption(table, "--record-format", o.recordFormat,
                    {{"mkv", RecordFormat::mkv},
                     {"mp4", RecordFormat::mp4},
                     {"gif", RecordFormat::gif},
                     {"apng", RecordFormat::apng}},
                    "what Ctrl+F7 records: mkv, mp4, gif, apng", "F");
    addChoiceOption(
        table, "--scaler", o.scaler,
        {{"sharp", Scaler::sharp}, {"nearest", Scaler::nearest}, {"integer", Scaler::integer}},
        "sharp (default), nearest or integer");
    addChoiceOption(
        table, "--video", o.video,
        {{"auto", VideoPath::automatic}, {"gpu", VideoPath::gpu}, {"cpu", VideoPath::cpu}},
        "who scales the window: auto (default), gpu (the renderer) or cpu", "PATH");
    addFlagOption(table, "--verbose", o.verbose, "say on stderr how the window is drawn");

    auto fail = [&](const std::string& message) {
        err << "texspin: " << message << '\n';
        parsed.exit = true;
        parsed.exitCode = 2;
        return parsed;
    };

    // What was asked for has to reach out: a full disk or a closed pipe is no success.
    auto told = [&](const std::string& what) {
        errno = 0;
        out.flush();
        parsed.exit = true;
        if (out) return parsed;
        err << "texspin: cannot write " << what << " to the standard output"
            << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << '\n';
        parsed.exitCode = 1;
        return parsed;
    };

    std::string error;
    switch (parseOptionTable(table, argc, argv, error)) {
    case OptionsRead::help:
        out << app.help();
        return told("the help");
    case OptionsRead::bad:
        return fail(error);
    case OptionsRead::ok:
        break;
    }

    if (version) {
        out << "texspin " << TEXSPIN_VERSION << '\n';
        return told("the version");
    }
    const auto given = [&table](const char* name) { return optionGiven(table, name); };
    o.textureGiven = given("--texture");
    o.terminal = given("--terminal");
    if (o.terminal && (o.frame || o.headless))
        return fail("--terminal cannot be combined with --frame or --headless");
    if (o.frame) {
        if (o.output.empty()) return fail("--frame needs --output FILE.png");
        if (!endsInPng(o.output))
            return fail("--output writes a PNG file: its name must end in .png, not '" + o.output +
                        "'");
        if (o.headless) return fail("--frame and --headless cannot be combined");
    } else if (given("--output")) {
        return fail("--output is only used with --frame");
    }
    if (!o.frame && (given("--mapping") || given("--outline")))
        return fail("--mapping and --outline are only used with --frame");
    if (o.explore && (o.frame || o.headless))
        return fail("--explore runs in the window: not with --frame or --headless");
    if (o.headless && !given("--frames")) return fail("--headless needs --frames N");
    if (!o.headless && (given("--frames") || given("--dump")))
        return fail("--frames and --dump are only used with --headless");
    if (given("--record")) {
        if (o.frame) return fail("--record and --frame cannot be combined");
        const std::optional<RecordFormat> format = recordFormatForPath(o.record);
        if (!format)
            return fail("--record FILE must end in one of " + std::string(kRecordExtensions) +
                        ", not '" + o.record + "'");
    }
    if ((o.frame || o.headless || o.terminal) &&
        (given("--capture-dir") || given("--record-format")))
        return fail("--capture-dir and --record-format are only used in the window");
    return parsed;
}
