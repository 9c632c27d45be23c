#include "app/options.h"

#include <CLI/CLI.hpp>

#include <map>
#include <ostream>

ParsedOptions parseOptions(int argc, const char* const* argv, std::ostream& out,
                           std::ostream& err) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    CLI::App app{"texspin " TEXSPIN_VERSION
                 ": a textured square spinning in VGA mode 13h. Without options it\n"
                 "runs the demo in a window until a key is pressed.",
                 "texspin"};
    app.get_formatter()->column_width(26);

    std::string frame;
    bool version = false;
    app.add_flag("--version", version, "print the program's name and version");
    app.add_option("--texture", o.texture, "PCX texture (default: s_brivel.pcx here or installed)")
        ->type_name("FILE");
    app.add_option("--frame", frame, "draw one frame at spin angles X,Y,Z (0..360) to --output")
        ->type_name("X,Y,Z");
    app.add_option("--output", o.output, "PNG file written by --frame")->type_name("FILE");
    std::string mapping = "exact";
    app.add_option("--mapping", mapping, "with --frame: exact (default), affine or difference")
        ->type_name("NAME")
        ->check(CLI::IsMember({"exact", "affine", "difference"}).description(""));
    app.add_flag("--outline", o.view.outline,
                 "with --frame: the faces' outlines and span rows drawn over it");
    app.add_flag("--explore", o.explore,
                 "pause (Space), step (Left/Right), turn (drag, wheel), compare (M, O)");
    app.add_flag("--headless", o.headless, "run the frame loop without a window");
    app.add_option("--frames", o.frames, "with --headless: stop after N frames")->type_name("N");
    app.add_option("--dump", o.dumpDir, "with --headless: write every frame as DIR/frame-NNNNN.png")
        ->type_name("DIR");
    app.add_option("--seed", o.seed, "seed for the spin speeds (default: the clock)")
        ->type_name("S");
    app.add_option("--scale", o.scale, "window size as a multiple of 320x240")
        ->type_name("N")
        ->check(CLI::Range(1, 16).description(""));
    app.add_flag("--fullscreen", o.fullscreen, "fill the desktop");
    app.add_flag("--square-pixels", o.squarePixels, "show 320x200 without the 4:3 stretch");
    app.add_option("--fps", o.fps, "frames per second on any display (default 70); 0: unpaced")
        ->type_name("N")
        ->check(CLI::Range(0, 1000).description(""));
    std::string recordFormat;
    app.add_option("--record", o.record, "record every frame to FILE (.mkv .mp4 .gif .png .apng)")
        ->type_name("FILE");
    app.add_option("--capture-dir", o.captureDir, "folder of screenshots and recordings (capture)")
        ->type_name("DIR");
    app.add_option("--record-format", recordFormat, "what Ctrl+F7 records: mkv, mp4, gif, apng")
        ->type_name("F");
    const std::map<std::string, Scaler> scalers{
        {"sharp", Scaler::sharp}, {"nearest", Scaler::nearest}, {"integer", Scaler::integer}};
    std::string scaler = "sharp";
    app.add_option("--scaler", scaler, "sharp (default), nearest or integer")
        ->type_name("NAME")
        ->check(CLI::IsMember({"sharp", "nearest", "integer"}).description(""));

    auto fail = [&](const std::string& message) {
        err << "texspin: " << message << '\n';
        parsed.exit = true;
        parsed.exitCode = 2;
        return parsed;
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        parsed.exit = true;
        return parsed;
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }

    o.scaler = scalers.at(scaler);
    const std::map<std::string, Mapping> mappings{{"exact", Mapping::exact},
                                                  {"affine", Mapping::affine},
                                                  {"difference", Mapping::difference}};
    o.view.mapping = mappings.at(mapping);
    if (version) {
        out << "texspin " << TEXSPIN_VERSION << '\n';
        parsed.exit = true;
        return parsed;
    }
    o.textureGiven = app.count("--texture") > 0;
    if (app.count("--frame")) {
        o.frame = parseAngleTriple(frame);
        if (!o.frame)
            return fail("--frame needs three whole numbers 0..360 as X,Y,Z, got '" + frame + "'");
        if (o.output.empty()) return fail("--frame needs --output FILE.png");
        if (o.headless) return fail("--frame and --headless cannot be combined");
    } else if (app.count("--output")) {
        return fail("--output is only used with --frame");
    }
    if (!o.frame && (app.count("--mapping") || app.count("--outline")))
        return fail("--mapping and --outline are only used with --frame");
    if (o.explore && (o.frame || o.headless))
        return fail("--explore runs in the window: not with --frame or --headless");
    if (o.headless && !app.count("--frames")) return fail("--headless needs --frames N");
    if (!o.headless && (app.count("--frames") || app.count("--dump")))
        return fail("--frames and --dump are only used with --headless");
    if (app.count("--record")) {
        if (o.frame) return fail("--record and --frame cannot be combined");
        const std::optional<RecordFormat> format = recordFormatForPath(o.record);
        if (!format)
            return fail("--record FILE must end in one of " + std::string(kRecordExtensions) +
                        ", not '" + o.record + "'");
    }
    if (app.count("--record-format")) {
        const std::optional<RecordFormat> format = recordFormatNamed(recordFormat);
        if (!format)
            return fail("--record-format is mkv, mp4, gif or apng, not '" + recordFormat + "'");
        o.recordFormat = *format;
    }
    if ((o.frame || o.headless) && (app.count("--capture-dir") || app.count("--record-format")))
        return fail("--capture-dir and --record-format are only used in the window");
    return parsed;
}
