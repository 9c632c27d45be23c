// `make bench`: one table of costs measured side by side in this process. Every contender
// runs on the same inputs, in alternating rounds, and the median round counts; each round's
// output is kept (a compiler barrier and a checksum) so that nothing is optimised away.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/options.h"
#include "bench_timing.h"
#include "driver/frame_loop.h"
#include "driver/scene.h"
#include "frame/back_buffer.h"
#include "image/pcx.h"
#include "look/crt_picture.h"
#include "mappers.h"
#include "math/invert.h"
#include "platform/cpu_scaler.h"
#include "platform/headless_platform.h"
#include "render/edges.h"
#include "render/planes.h"
#include "render/renderer.h"
#include "render/spans.h"
#include "terminal_bench.h"

namespace {

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

using Clock = std::chrono::steady_clock;

// Order-sensitive hash: each byte is xored in before the multiplication, which wraps modulo 2^64.
// It is there to make the pixels count as used, and to let two runs be compared by eye.
uint64_t checksum(const BackBuffer& frame) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : frame) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// One face as the span filler sees it: the edge tables and the planes.
struct FaceSpans {
    EdgeTables edges;
    TexturePlanes planes;
};

// Everything the contenders share. The fast and the stepping frame loops have separate scenes and
// render states, so that nothing one path keeps between frames can help or disturb the other, but
// both draw into the same frame.
struct Bench {
    AngleTables tables;
    Texture texture{};
    Palette palette{};
    Scene scene;
    RenderState render;
    Scene refScene; // drawn with the stepping loops alone
    RenderState refRender;
    BackBuffer frame{};
    BackBuffer copy{};
    uint64_t sink = 0;
};

// The faces of the frames at spins (k, 2k, 3k), k = 0, 3, ..., 357, as drawScene prepares them.
std::vector<FaceSpans> collectSpans(Bench& b) {
    // Takes 120 spins with two faces each, so at most 240 entries; a face that is clipped away or
    // yields no edge tables is left out. The work before the filling is done here once, outside
    // the timed rounds.
    std::vector<FaceSpans> faces;
    for (int32_t k = 0; k < 360; k += 3) {
        // Starts each spin afresh; without it the turn of the previous k would still be in the
        // object when the next is built.
        initScene(b.scene, b.texture.data());
        buildOrientation(b.tables, b.scene.object, k, 2 * k, 3 * k);
        transformCorners(b.scene);
        for (int face = 0; face < 2; ++face) {
            const FaceArray& x = face == 0 ? b.scene.frontX : b.scene.backX;
            const FaceArray& y = face == 0 ? b.scene.frontY : b.scene.backY;
            const FaceArray& z = face == 0 ? b.scene.frontZ : b.scene.backZ;
            Mat3 inverse;
            // The texture coordinates differ between front and back, so each face needs the
            // inverse of its own matrix before its planes can be set up.
            invert3x3(face == 0 ? frontTexCoords : backTexCoords, inverse);
            if (clipAndProject(b.render.poly, x.data(), y.data(), z.data(), 4) != 1) continue;
            FaceSpans f;
            if (!buildEdgeTables(f.edges, ClipWindow{}, b.render.poly.polyX.data(),
                                 b.render.poly.polyY.data(), b.render.poly.polyCount))
                continue;
            f.planes = setupTexturePlanes(faceVertexMatrix(x, y, z), inverse);
            faces.push_back(f);
        }
    }
    return faces;
}

// The spins of the first n frames of the demo with the given seed.
std::vector<std::array<int32_t, 3>> schedule(uint32_t seed, int n) {
    // Only the start of the loop and the spin updates run here; no frame is drawn. The start seeds
    // the random state that advanceSpins then draws from.
    HeadlessPlatform platform(0, "");
    auto state = std::make_unique<FrameLoopState>();
    FrameLoopConfig config;
    config.textureFile = kAsset.c_str();
    config.seed = seed;
    startFrameLoop(platform, *state, config);
    std::vector<std::array<int32_t, 3>> spins;
    for (int i = 0; i < n; ++i) {
        // Recorded before advancing, so entry 0 holds the starting angles and entry i those after
        // i updates.
        spins.push_back({state->spins.x.angle, state->spins.y.angle, state->spins.z.angle});
        advanceSpins(state->spins, state->random);
    }
    return spins;
}

// Wall-clock seconds of one whole runHeadless call, its set-up included, so a small frame count
// weighs the set-up more heavily. There are no rounds and no median here. A failing run ends the
// process with status 1, as a time for it would mean nothing.
double headlessSeconds(uint64_t frames, const std::string& dumpDir) {
    Options options;
    options.texture = kAsset;
    options.mode = RunMode::headless;
    options.frames = frames;
    options.seed = 7;
    options.dumpDir = dumpDir;
    const auto t0 = Clock::now();
    if (runHeadless(options) != 0) std::exit(1);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The caller scales the value to the unit in its table's heading and passes the ratio columns as
// finished text, which may be empty.
void row(const char* name, double value, const char* ratios) {
    std::printf("  %-38s %9.3f  %s\n", name, value, ratios);
}

// Fixed width keeps the columns aligned: 1.5 becomes four spaces and "1.50x", nine characters in
// all.
std::string ratio(double r) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.2fx", r);
    return text;
}

// The CRT look beside sharp: the whole picture of a frame whose every pixel differs from
// its neighbours (every column between two source columns blended), the demo's frames whole,
// and the demo's frames drawn again where they changed, as the window does.
void crtRows(int width, int height, const BackBuffer& picture, const std::vector<BackBuffer>& demo,
             const std::vector<uint32_t>& colours, double memcpySeconds) {
    // Starting with a size_t makes the whole product size_t rather than int. At 3840 x 2160 it is
    // 33177600 bytes.
    const std::size_t bytes = std::size_t{4} * width * height;
    std::vector<uint8_t> out(bytes);
    uint8_t rgb[768];
    // Splits each packed colour into three bytes, highest first, ignoring the top eight bits:
    // 0x112233 gives 0x11, 0x22, 0x33. The caller must pass at least 256 colours.
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c) rgb[3 * k + c] = static_cast<uint8_t>(colours[k] >> (16 - 8 * c));
    const PictureLayout layout = layoutPicture(Scaler::sharp, 240, width, height);
    // The contender that redraws changes has its own CrtPicture and its own output buffer. Its
    // picture builds on what the previous frame left, which the whole-picture draws would
    // otherwise overwrite.
    auto crt = std::make_unique<CrtPicture>(), changes = std::make_unique<CrtPicture>();
    for (CrtPicture* c : {crt.get(), changes.get()})
        prepareCrtPicture(*c, width, height, {layout.x, layout.y, layout.width, layout.height},
                          CrtPixelFormat{});
    std::vector<uint8_t> kept(bytes);
    const std::vector<double> t = medians(
        {[&] {
             drawCrtPicture(*crt, picture.data(), rgb, out.data(), width * 4);
             consume(out.data());
         },
         [&] {
             for (const BackBuffer& frame : demo)
                 drawCrtPicture(*crt, frame.data(), rgb, out.data(), width * 4);
             consume(out.data());
         },
         [&] {
             // Each round begins where the last one ended, so the first demo frame is drawn over
             // the last. The warm-up call in medians takes the very first draw out of the timings.
             for (const BackBuffer& frame : demo)
                 drawCrtPictureChanges(*changes, frame.data(), rgb, kept.data(), width * 4);
             consume(kept.data());
         }},
        15);
    char name[64];
    std::snprintf(name, sizeof name, "%dx%d crt", width, height);
    row(name, t[0] * 1e3, ratio(t[0] / memcpySeconds).c_str());
    // One call draws the whole demo, so its time is divided by the number of frames to compare
    // with a single memcpy of the window.
    const double each = t[1] / static_cast<double>(demo.size());
    std::snprintf(name, sizeof name, "%dx%d crt, demo frames whole", width, height);
    row(name, each * 1e3, ratio(each / memcpySeconds).c_str());
    const double changed = t[2] / static_cast<double>(demo.size());
    std::snprintf(name, sizeof name, "%dx%d crt, changes (seed 7)", width, height);
    row(name, changed * 1e3, ratio(changed / memcpySeconds).c_str());
}

} // namespace

// With the argument "spans", only the span table (for profiling); with "terminal", only the
// terminal's.
int main(int argc, char** argv) {
    const bool spansOnly = argc > 1 && std::string(argv[1]) == "spans";
#ifdef TEXSPIN_TERMINAL_BENCH
    if (argc > 1 && std::string(argv[1]) == "terminal") {
        // Uses a sink of its own, since this branch returns before the Bench is made and the
        // texture loaded.
        uint64_t sink = 0;
        printTerminalTable(sink);
        std::printf("\n(checksum %016llx)\n", static_cast<unsigned long long>(sink));
        return 0;
    }
#endif
    auto b = std::make_unique<Bench>();
    buildAngleTables(b->tables);
    // Both loaders report success as 1, so any other value stops the run before anything is
    // measured.
    if (loadPcxTexture(kAsset.c_str(), b->texture) != 1 ||
        loadPcxPalette(kAsset.c_str(), b->palette) != 1) {
        std::cerr << "texspin_bench: cannot load " << kAsset << '\n';
        return 1;
    }
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    std::printf("texspin bench, %s, %ld cores (medians of alternating rounds)\n\n", date,
                sysconf(_SC_NPROCESSORS_ONLN));

    // Spans.
    std::vector<FaceSpans> faces = collectSpans(*b);
    // Pixels filled by one call of a span contender, which goes through all the faces. It is the
    // divisor for the ns/pixel column.
    int64_t pixels = 0;
    for (const FaceSpans& f : faces) pixels += spanPixels(f.edges);
    // A copy of the object, so the span contenders do not depend on later changes to the scene.
    SceneObject object = b->scene.object;
    object.texels = b->texture.data();
    // Turns a filler for one face into a contender that covers them all. The filler is captured by
    // value because it is a parameter and the returned lambda outlives this call; the faces and
    // the frame are captured by reference.
    auto over = [&](auto fill) {
        return [&, fill] {
            for (FaceSpans& f : faces) {
                fill(f);
                consume(b->frame.data());
            }
        };
    };
    // The order is fixed by the code below: spanNames follows it, and the ratios take index 2 as
    // the float mapper and index 4 as the memcpy.
    const std::vector<std::function<void()>> spanContenders = {
        over([&](FaceSpans& f) {
            fillTextureSpans(f.edges, ClipWindow{}, b->frame, object, f.planes);
        }),
        over([&](FaceSpans& f) {
            fillTextureSpansStepping(f.edges, ClipWindow{}, b->frame, object, f.planes);
        }),
        over([&](FaceSpans& f) { fillSpansFloatReciprocal(f.edges, b->frame, object, f.planes); }),
        over([&](FaceSpans& f) { fillSpansIntegerDivision(f.edges, b->frame, object, f.planes); }),
        over([&](FaceSpans& f) { copySpans(f.edges, b->frame, object); }),
    };
    // With an odd number of rounds the median is a true middle value: of 41 sorted times, index 20
    // has 20 on either side.
    const std::vector<double> spanTimes = medians(spanContenders, 41);
    b->sink += checksum(b->frame);
    const char* spanNames[] = {"exact span filler", "exact span filler, stepping loop",
                               "float-reciprocal mapper (per pixel)",
                               "integer-division mapper (per pixel)", "memcpy of the spans' bytes"};
    std::printf("Spans: %zu faces of the frames (k, 2k, 3k), k = 0, 3, ..., 357; %lld pixels\n",
                faces.size(), static_cast<long long>(pixels));
    std::printf("  %-38s %9s  %9s %9s\n", "", "ns/pixel", "/ float", "/ memcpy");
    // Seconds for all faces become nanoseconds per pixel: 0.002 s over 1000000 pixels prints as
    // 2.000. A ratio below 1 means faster than the contender it is divided by.
    for (std::size_t i = 0; i < spanTimes.size(); ++i)
        row(spanNames[i], spanTimes[i] * 1e9 / static_cast<double>(pixels),
            (ratio(spanTimes[i] / spanTimes[2]) + " " + ratio(spanTimes[i] / spanTimes[4]))
                .c_str());
    if (spansOnly) return 0;

    // Orientation.
    const auto spins = schedule(7, 2000);
    // Builds a contender that makes the orientation for every spin in the list, either through
    // buildSceneOrientation or with buildOrientation directly. The list is copied into the lambda
    // when it is made, so the copy is not timed.
    auto orient = [&](bool cached, const std::vector<std::array<int32_t, 3>>& list) {
        return [&, cached, list] {
            for (const auto& s : list) {
                if (cached)
                    buildSceneOrientation(b->scene, b->tables, s[0], s[1], s[2]);
                else
                    buildOrientation(b->tables, b->scene.object, s[0], s[1], s[2]);
                consume(b->scene.object.orientation.m.data());
                // Back to the identity after every spin, so that each orientation is built from
                // the same start and not on top of the one before. The reset is part of the time
                // in both variants.
                resetOrientation(b->scene);
            }
        };
    };
    // collectSpans leaves the scene turned to its last spin, and the loops below reset only after
    // building, so the first build needs a fresh scene.
    initScene(b->scene, b->texture.data());
    // 200 repeats of the same spin make one round long enough to time; the rows divide by the same
    // 200.
    const std::vector<std::array<int32_t, 3>> worst(200, {360, 360, 360});
    const std::vector<double> orientTimes = medians(
        {orient(true, worst), orient(false, worst), orient(true, spins), orient(false, spins)}, 21);
    std::printf("\nOrientation from the identity (one-degree steps)\n");
    std::printf("  %-38s %9s  %9s\n", "", "us", "speed-up");
    // Speed-up is the stepping time over the cached time, so 4.00x means a quarter of the time.
    row("(360, 360, 360)", orientTimes[0] * 1e6 / 200,
        ratio(orientTimes[1] / orientTimes[0]).c_str());
    row("(360, 360, 360), stepping loop", orientTimes[1] * 1e6 / 200, "");
    row("seed 7, mean of 2000 frames", orientTimes[2] * 1e6 / 2000,
        ratio(orientTimes[3] / orientTimes[2]).c_str());
    row("seed 7, mean of 2000 frames, stepping", orientTimes[3] * 1e6 / 2000, "");

    // Whole frames.
    auto frames = [&](int kind) {
        // Kind 0 draws with the default path, kind 1 with the stepping loops on the reference
        // scene, and kind 2 only clears and copies. All go through the same 2000 spins, so
        // dividing by 2000 gives the mean per frame.
        return [&, kind] {
            for (const auto& s : spins) {
                if (kind == 0) {
                    clearBackBuffer(b->frame);
                    drawScene(b->scene, b->tables, b->render, b->frame, s[0], s[1], s[2]);
                    resetOrientation(b->scene);
                } else if (kind == 1) {
                    clearBackBuffer(b->frame);
                    drawScene(b->refScene, b->tables, b->refRender, b->frame, s[0], s[1], s[2],
                              DrawPath::stepping);
                    resetOrientation(b->refScene);
                } else {
                    clearBackBuffer(b->frame);
                    // Makes the cleared frame count as read before the copy, so the compiler
                    // cannot merge the clear into the memcpy or skip it.
                    consume(b->frame.data());
                    std::memcpy(b->copy.data(), b->frame.data(), b->frame.size());
                    consume(b->copy.data());
                }
                consume(b->frame.data());
            }
        };
    };
    // collectSpans has already used this render state; a new one lets the fast path start as the
    // reference does.
    b->render = RenderState{};
    initScene(b->refScene, b->texture.data());
    const std::vector<double> frameTimes = medians({frames(0), frames(1), frames(2)}, 11);
    std::printf(
        "\nWhole frame (clear, orientation, transform, both faces), seed 7, mean of 2000\n");
    std::printf("  %-38s %9s  %9s %9s\n", "", "us", "/ floor", "speed-up");
    // The first ratio is the cost against the floor, the second the stepping time over this one.
    row("frame", frameTimes[0] * 1e6 / 2000,
        (ratio(frameTimes[0] / frameTimes[2]) + " " + ratio(frameTimes[1] / frameTimes[0]))
            .c_str());
    row("frame, stepping loops only", frameTimes[1] * 1e6 / 2000,
        ratio(frameTimes[1] / frameTimes[2]).c_str());
    row("floor: clear + copy of the frame", frameTimes[2] * 1e6 / 2000, ratio(1.0).c_str());

    // The window's picture made by the processor, against copying the same bytes.
    std::printf("\nWindow picture on the processor (palette to pixels and scaling, one pass)\n");
    std::printf("  %-38s %9s  %9s\n", "", "ms", "/ memcpy");
    {
        BackBuffer picture{};
        // Neighbours in a row differ by 37 modulo 256, so no two adjacent pixels are equal, and
        // each further row adds 11 to the pattern.
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<uint8_t>((i * 37 + i / kScreenWidth * 11) & 0xFF);
        std::vector<uint32_t> colours(256);
        // The product wraps to 32 bits. As the multiplier is odd, the 256 entries are all
        // different.
        for (uint32_t k = 0; k < 256; ++k) colours[k] = k * 0x9E3779B1u;
        // The demo's first 140 frames (two seconds), for the picture drawn again where it
        // changed, as the window does from one frame to the next.
        std::vector<BackBuffer> demo(140);
        // Drawn before the timing, so the contenders measure scaling alone. The first 140 of the
        // 2000 scheduled spins are used.
        for (std::size_t i = 0; i < demo.size(); ++i) {
            clearBackBuffer(demo[i]);
            drawScene(b->scene, b->tables, b->render, demo[i], spins[i][0], spins[i][1],
                      spins[i][2]);
            resetOrientation(b->scene);
        }
        const int sizes[][2] = {{960, 720}, {1920, 1080}, {3840, 2160}};
        // Indexed by the same k that is cast to Scaler, so this order must match the enum's.
        const char* names[] = {"sharp", "nearest", "integer"};
        for (const auto& size : sizes) {
            const std::size_t bytes = std::size_t{4} * size[0] * size[1];
            std::vector<uint8_t> out(bytes), source(bytes, 1), kept(bytes);
            for (int k = 0; k < 3; ++k) {
                // As with the CRT rows, the changes run has its own scaler and its own kept
                // buffer, apart from the whole-picture run that writes to out.
                CpuScaler scaler, changes;
                prepareCpuScaler(scaler, static_cast<Scaler>(k), 240, size[0], size[1]);
                prepareCpuScaler(changes, static_cast<Scaler>(k), 240, size[0], size[1]);
                std::vector<std::function<void()>> contenders = {
                    [&] {
                        scalePicture(scaler, picture.data(), colours.data(), 0, out.data(),
                                     size[0] * 4);
                        consume(out.data());
                    },
                    [&] {
                        std::memcpy(out.data(), source.data(), bytes);
                        consume(out.data());
                    }};
                // Only sharp has this third contender, so t[2] exists for k == 0 alone and must
                // not be read for the other scalers.
                if (k == 0)
                    contenders.push_back([&] {
                        for (const BackBuffer& frame : demo)
                            scalePictureChanges(changes, frame.data(), colours.data(), 0,
                                                kept.data(), size[0] * 4);
                        consume(kept.data());
                    });
                const std::vector<double> t = medians(contenders, 31);
                char name[64];
                std::snprintf(name, sizeof name, "%dx%d %s", size[0], size[1], names[k]);
                row(name, t[0] * 1e3, ratio(t[0] / t[1]).c_str());
                if (k == 0) {
                    const double each = t[2] / static_cast<double>(demo.size());
                    std::snprintf(name, sizeof name, "%dx%d sharp, changes (seed 7)", size[0],
                                  size[1]);
                    row(name, each * 1e3, ratio(each / t[1]).c_str());
                    // The CRT rows are set against the memcpy time measured together with sharp at
                    // this size.
                    crtRows(size[0], size[1], picture, demo, colours, t[1]);
                }
                // Printed once per size, after the last scaler. The time comes from that scaler's
                // rounds; the rows above were divided by the memcpy of their own rounds, so the
                // figures may differ slightly.
                if (k == 2) {
                    std::snprintf(name, sizeof name, "%dx%d memcpy of the window", size[0],
                                  size[1]);
                    row(name, t[1] * 1e3, ratio(1.0).c_str());
                }
            }
        }
    }

#ifdef TEXSPIN_TERMINAL_BENCH
    printTerminalTable(b->sink);
#endif

    // The headless loop, as `texspin --headless --seed 7` runs it.
    char dir[] = "/tmp/texspin-bench-XXXXXX";
    // mkdtemp writes the generated name over the X's, so dir has to be a writable array and holds
    // the real path from here on.
    if (!mkdtemp(dir)) return 1;
    const double plain = headlessSeconds(20000, "");
    const double dumped = headlessSeconds(500, dir);
    // Comes after both runs are timed, so the deletion is in neither figure.
    std::filesystem::remove_all(dir);
    std::printf("\nHeadless loop, texspin --headless --seed 7\n");
    std::printf("  %-38s %9s\n", "", "fps");
    std::printf("  %-38s %9.0f\n", "--frames 20000", 20000 / plain);
    std::printf("  %-38s %9.0f\n", "--frames 500 --dump DIR", 500 / dumped);

    // Printing the sum makes the results of the timed work visible output, which the compiler has
    // to produce.
    b->sink += checksum(b->copy);
    std::printf("\n(checksum %016llx)\n", static_cast<unsigned long long>(b->sink));
    return 0;
}
