// The terminal encoders against libchafa, the yardstick: the same frames (seed 7), the same
// cells or pixels, one thread each.
#include "terminal_bench.h"

#include <chafa.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "frame/colours.h"
#include "support/seed_frames.h"
#include "platform/platform.h"
#include "platform/terminal/encoder.h"

namespace {

constexpr int kFrames = 70; // a second of the demo

// libchafa's canvas for the job: the cells (with upper half blocks only) or the image.
struct Chafa {
    // Both pointers are references owned by this object and released in its destructor.
    ChafaCanvas* canvas = nullptr;
    ChafaTermInfo* info = nullptr;
    std::vector<uint8_t> rgba;
    std::array<uint32_t, 256> argb{};

    // Builds a canvas for one mode and layout; draw then reuses it for every frame, so this set-up
    // stays out of the timings.
    Chafa(TerminalMode mode, const TerminalLayout& layout, const Palette& palette) {
        rgba.resize(std::size_t{4} * kScreenWidth * kScreenHeight);
        argb = argbColours(palette);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
        chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_ALL);
        chafa_canvas_config_set_work_factor(config, 0.5f);
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        // A range of one character, so the half block is the only symbol libchafa may choose. The
        // map is attached to the configuration only in the cell modes.
        chafa_symbol_map_add_by_range(symbols, 0x2580, 0x2580);
        const char* term = "xterm-256color";
        if (mode == TerminalMode::sixel || mode == TerminalMode::kitty) {
            chafa_canvas_config_set_pixel_mode(config, mode == TerminalMode::sixel
                                                           ? CHAFA_PIXEL_MODE_SIXELS
                                                           : CHAFA_PIXEL_MODE_KITTY);
            // Pixels per cell: 640 pixels over 64 columns give 10. The division is an integer one,
            // so the canvas matches the layout's pixel size only when it comes out even.
            chafa_canvas_config_set_cell_geometry(config, layout.pixelWidth / layout.columns,
                                                  layout.pixelHeight / layout.rows);
            term = mode == TerminalMode::sixel ? "mlterm" : "xterm-kitty";
        } else {
            chafa_canvas_config_set_symbol_map(config, symbols);
            chafa_canvas_config_set_canvas_mode(
                config, mode == TerminalMode::truecolor  ? CHAFA_CANVAS_MODE_TRUECOLOR
                        : mode == TerminalMode::color256 ? CHAFA_CANVAS_MODE_INDEXED_256
                                                         : CHAFA_CANVAS_MODE_INDEXED_16);
        }
        canvas = chafa_canvas_new(config);
        // The canvas no longer needs these local references once it is built; dropping them here
        // leaves only the canvas and the terminal info to release.
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_unref(config);
        // The terminal is looked up from this made-up environment and not from the process's own,
        // so the output does not depend on where the bench is run. termEnv has to stay alive until
        // the lookup, since env points into it.
        std::string termEnv = std::string("TERM=") + term;
        gchar* env[] = {termEnv.data(), const_cast<gchar*>("COLORTERM=truecolor"), nullptr};
        info = chafa_term_db_detect(chafa_term_db_get_default(), env);
    }
    ~Chafa() {
        chafa_term_info_unref(info);
        chafa_canvas_unref(canvas);
    }
    // A copy would hold the same raw pointers, and the two destructors would release them twice.
    Chafa(const Chafa&) = delete;
    Chafa& operator=(const Chafa&) = delete;

    // The frame's colours, then the canvas's bytes.
    std::size_t draw(const BackBuffer& frame) {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // Palette index to four bytes, red first: 0x112233 is stored as 0x11, 0x22, 0x33, 255.
            // This conversion is part of libchafa's time, as the encoder too is handed palette
            // indices.
            const uint32_t c = argb[frame[i]];
            rgba[4 * i] = static_cast<uint8_t>(c >> 16);
            rgba[4 * i + 1] = static_cast<uint8_t>(c >> 8);
            rgba[4 * i + 2] = static_cast<uint8_t>(c);
            rgba[4 * i + 3] = 255;
        }
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                     kScreenWidth, kScreenHeight, kScreenWidth * 4);
        GString* s = chafa_canvas_print(canvas, info);
        // The length has to be read before the string is freed; TRUE frees the characters along
        // with the GString.
        const std::size_t n = s->len;
        g_string_free(s, TRUE);
        return n;
    }
};

struct Job {
    const char* name;
    TerminalMode mode;
    TerminalGeometry geometry;
};

} // namespace

void printTerminalTable(uint64_t& sink) {
    // The encoder is measured on one thread, so libchafa is held to one as well.
    chafa_set_n_threads(1);
    const SeedFrames seed = seedFrames(7, kFrames, TEXSPIN_SOURCE_DIR "/assets/s_brivel.pcx");
    // All means below divide by this count, and the mean of the changes by n - 1, so at least two
    // frames are needed.
    const int n = static_cast<int>(seed.frames.size());
    const Job jobs[] = {
        {"truecolor 80 x 24", TerminalMode::truecolor, {80, 24, 0, 0}},
        {"truecolor 160 x 50", TerminalMode::truecolor, {160, 50, 0, 0}},
        {"256 colours 80 x 24", TerminalMode::color256, {80, 24, 0, 0}},
        {"256 colours 160 x 50", TerminalMode::color256, {160, 50, 0, 0}},
        {"16 colours 80 x 24", TerminalMode::color16, {80, 24, 0, 0}},
        {"16 colours 160 x 50", TerminalMode::color16, {160, 50, 0, 0}},
        {"sixel 640 x 480", TerminalMode::sixel, {64, 25, 10, 20}},
        {"kitty 640 x 480", TerminalMode::kitty, {64, 24, 10, 20}},
    };
    std::printf("\nTerminal: seed 7, %d frames, one thread; libchafa %d.%d.%d the yardstick\n", n,
                CHAFA_MAJOR_VERSION, CHAFA_MINOR_VERSION, CHAFA_MICRO_VERSION);
    std::printf("  %-22s %8s %9s %9s %8s %9s %9s\n", "", "ms/frame", "bytes", "repaint", "chafa ms",
                "chafa B", "/ chafa");
    for (const Job& job : jobs) {
        const TerminalLayout layout = layoutTerminalPicture(job.mode, job.geometry);
        TerminalEncoder encoder;
        resetTerminalEncoder(encoder, job.mode, layout);
        std::string out;
        // Bytes: one repaint, then the frames as they come.
        double changed = 0;
        double repaint = 0;
        for (int f = 0; f < n; ++f) {
            out.clear();
            // Set before every call, so that each frame is encoded whole and not as a change from
            // the one before.
            encoder.repaint = true;
            encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
            repaint += static_cast<double>(out.size());
        }
        // Drops what the repaint pass left, or the first frame would be encoded against the last
        // one.
        resetTerminalEncoder(encoder, job.mode, layout);
        for (int f = 0; f < n; ++f) {
            out.clear();
            encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
            // Frame 0 has no predecessor after the reset, so its size is left out and the sum
            // covers n - 1 frames.
            if (f > 0) changed += static_cast<double>(out.size());
        }
        Chafa chafa(job.mode, layout, seed.palette);
        double chafaBytes = 0;
        const std::vector<double> times =
            medians({[&] {
                         // The encoder is not reset between rounds: it goes on from the pass
                         // above, with frame 0 following frame n - 1.
                         for (int f = 0; f < n; ++f) {
                             out.clear();
                             encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
                             consume(out.data());
                         }
                         // out is cleared for each frame, so this adds the size of the last one
                         // only; that is enough to keep the result in use.
                         sink += out.size();
                     },
                     [&] {
                         // medians calls this once to warm up and then three times; starting from
                         // zero leaves the bytes of a single pass for the mean.
                         chafaBytes = 0;
                         for (int f = 0; f < n; ++f)
                             chafaBytes += static_cast<double>(chafa.draw(seed.frames[f]));
                     }},
                    3);
        // Times are per pass of n frames, hence the division by n: 0.07 s over 70 frames prints as
        // 1.000 ms. The last column is the encoder's time over libchafa's, so below 1 the encoder
        // is faster.
        std::printf("  %-22s %8.3f %9.0f %9.0f %8.3f %9.0f %8.2fx\n", job.name, times[0] * 1e3 / n,
                    changed / (n - 1), repaint / n, times[1] * 1e3 / n, chafaBytes / n,
                    times[0] / times[1]);
    }
    std::printf("  (bytes: mean of the frames after the first; repaint: each frame sent whole)\n");
}
