// TEXSPIN.EXE: the demo on a DOS PC with a VGA card, in 32-bit protected mode (src/dos/). The
// options are the native program's that make sense there: --seed, --frames, --frame, --texture
// and --help.
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/angle_triple.h"
#include "app/whole_number.h"
#include "dos/console.h"
#include "app/texture_warning.h"
#include "driver/frame_loop.h"
#include "platform/dos/dos_platform.h"

namespace {

constexpr const char* kUsage =
    "texspin " TEXSPIN_VERSION ": a textured square spinning in VGA mode 13h. Without options\n"
    "it runs the demo until a key is pressed.\n"
    "Usage: TEXSPIN [OPTIONS]\n"
    "\n"
    "Options:\n"
    "  -h,--help               Print this help message and exit\n"
    "  --texture FILE          PCX texture (default: S_BRIVEL.PCX here)\n"
    "  --frame X,Y,Z           show one frame at spin angles X,Y,Z (0..360) until a key\n"
    "  --frames N              stop after N frames and show the last until a key\n"
    "  --seed S                seed for the spin speeds (default: the clock)\n";

constexpr uint64_t kMaxFrames = 1000000000; // as the native program's --frames

// An empty optional means the option was not given, which is also how parse notices a repeat. The
// texture pointer refers to the default name or into the command tail, so the tail must outlive
// these options.
struct DosOptions {
    bool help = false;
    const char* texture = kTextureName;
    std::optional<uint32_t> seed;
    std::optional<uint64_t> frames;
    std::optional<std::array<int32_t, 3>> frame;
};

// The command tail split into words in place: blanks end them.
struct Words {
    // Pointers into the tail itself, not copies. 64 is enough: 127 characters hold at most 64
    // one-letter words with 63 blanks between them.
    char* word[64];
    int count = 0;
};

// The tail is a length byte followed by the text. The text is changed in place, and the closing
// zero can land as far as tail[128], so the buffer must be writable up to there.
Words splitTail(char* tail) {
    Words w;
    // Through uint8_t, because a plain char may be signed and a length above 127 would turn into a
    // negative index.
    const int length = static_cast<uint8_t>(tail[0]);
    char* text = tail + 1;
    text[length < 127 ? length : 127] = 0;
    for (char* p = text; *p != 0 && *p != '\r';) {
        while (*p == ' ' || *p == '\t') *p++ = 0;
        // Blanks at the end of the tail lead here: no further word starts.
        if (*p == 0 || *p == '\r') break;
        if (w.count < 64) w.word[w.count++] = p;
        while (*p != 0 && *p != ' ' && *p != '\t' && *p != '\r') ++p;
    }
    for (char* p = text; *p != 0; ++p)
        if (*p == '\r') *p = 0;
    return w;
}

// One line about the command line, ready to print, or nothing.
struct Complaint {
    TextLine line;
    bool any = false;
};

// The first complaint wins and later ones are dropped, so the user gets one line however much is
// wrong.
void complain(Complaint& c, const char* a, const char* b = "", const char* d = "") {
    if (c.any) return;
    c.any = true;
    c.line.add("texspin: ").add(a).add(b).add(d).add("\n");
}

// For "--seed x" the line reads: texspin: --seed needs a whole number 0..4294967295, got 'x'.
void needs(Complaint& c, const char* name, const char* what, const char* got) {
    if (c.any) return;
    c.any = true;
    c.line.add("texspin: ").add(name).add(" needs ").add(what).add(", got '").add(got).add("'\n");
}

// Goes through the words until the first complaint; the options returned are meaningful only when
// c.any is still false. It writes into the words while splitting "--name=value".
DosOptions parse(const Words& w, Complaint& c) {
    DosOptions o;
    bool textureSeen = false;
    for (int i = 0; i < w.count && !c.any; ++i) {
        std::string_view arg = w.word[i];
        const char* value = nullptr;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            // "--seed=7" has eq 6: the zero written there ends the name as "--seed" and value
            // points at "7". Only the first '=' splits, so a file name may contain others.
            w.word[i][eq] = 0;
            value = w.word[i] + eq + 1;
            arg = arg.substr(0, eq);
        }
        const char* name = w.word[i];
        // Without '=' the next word is taken, even one starting with a dash, and i moves past it
        // so that it is not read as an option. A missing value becomes "", which --texture and
        // --frame refuse.
        auto takeValue = [&]() -> const char* {
            if (value) return value;
            if (i + 1 < w.count) return w.word[++i];
            return "";
        };
        // Returns false after complaining, and the caller then leaves the loop before overwriting
        // the first value.
        auto once = [&](bool seen) {
            if (seen) complain(c, name, " is given more than once");
            return !seen;
        };
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--texture") {
            if (!once(textureSeen)) break;
            textureSeen = true;
            o.texture = takeValue();
            if (*o.texture == 0) needs(c, name, "a file name", o.texture);
        } else if (arg == "--seed") {
            if (!once(o.seed.has_value())) break;
            const char* text = takeValue();
            const auto v = parseWholeNumber(text, 0, UINT32_MAX);
            if (v) o.seed = static_cast<uint32_t>(*v);
            else needs(c, name, "a whole number 0..4294967295", text);
        } else if (arg == "--frames") {
            if (!once(o.frames.has_value())) break;
            const char* text = takeValue();
            o.frames = parseWholeNumber(text, 0, kMaxFrames);
            if (!o.frames) needs(c, name, "a whole number 0..1000000000", text);
        } else if (arg == "--frame") {
            if (!once(o.frame.has_value())) break;
            const char* text = takeValue();
            o.frame = parseAngleTriple(text);
            if (!o.frame) needs(c, name, kAngleTripleNeeds, text);
        } else if (arg.starts_with("-")) {
            complain(c, "unknown option '", name, "'; texspin --help lists the options");
        } else {
            complain(c, "unexpected argument '", name, "'; texspin --help lists the options");
        }
    }
    // Checked after the loop, so the order of the options on the command line does not matter.
    if (!c.any && o.frame && o.seed) complain(c, "--seed does not go with --frame, one still frame");
    if (!c.any && o.frame && o.frames)
        complain(c, "--frames does not go with --frame, one still frame");
    return o;
}

void waitForKey(Platform& platform) {
    while (!platform.keyWaiting()) {
    }
}

// The frame loop's state lives in zeroed memory, constructed there: its non-zero members would
// otherwise put all of it into the file.
alignas(FrameLoopState) unsigned char stateStorage[sizeof(FrameLoopState)];

} // namespace

// Parses and reports before the platform is set up, so complaints and help appear on the text
// screen. Returns 2 for a bad command line, otherwise 0, even when there is a texture warning.
extern "C" int dosMain(char* commandTail) {
    const Words words = splitTail(commandTail);
    Complaint complaint;
    const DosOptions options = parse(words, complaint);
    // Comes before help: "--help --bad" prints the complaint, not the usage.
    if (complaint.any) {
        writeOut(complaint.line);
        return 2;
    }
    if (options.help) {
        writeOut(kUsage);
        return 0;
    }

    // Told once the text screen is back: the graphics mode would hide it.
    const std::string warning = textureWarning(options.texture, {options.texture},
                                               "running without it");

    // Placement new constructs the state in the static storage and allocates nothing.
    FrameLoopState& state = *new (stateStorage) FrameLoopState;
    DosPlatform platform;
    FrameLoopConfig config;
    config.textureFile = options.texture;
    config.seed = options.seed;
    if (options.frame) {
        // startFrameLoop has to come first: it gets the platform and state ready for drawFrame. No
        // frame pass runs here, so this branch waits for the key and restores the text mode
        // itself.
        startFrameLoop(platform, state, config);
        const auto& [x, y, z] = *options.frame;
        drawFrame(state, x, y, z);
        platform.presentFrame(state.backBuffer);
        waitForKey(platform);
        platform.setVideoMode(kModeText);
    } else if (options.frames) {
        startFrameLoop(platform, state, config);
        bool running = true;
        for (uint64_t n = 0; running && n < *options.frames; ++n)
            running = runFramePass(platform, state);
        // Only a run that reached its count waits here; when runFramePass returned false the run
        // is already over. With --frames 0 no pass runs and the wait follows directly.
        if (running) {
            waitForKey(platform);
            platform.setVideoMode(kModeText);
        }
    } else {
        runFrameLoop(platform, state, config);
    }
    writeOut(warning.c_str(), warning.size());
    return 0;
}
