// The window's two implementations of each look side by side: for a table of output sizes and
// frames, the picture OpenGL draws (into a framebuffer of that size, in a hidden window's
// context: Mesa's llvmpipe under Xvfb) against the processor's. They agree within 2/255 on
// every channel of every pixel; the sharp look to the byte. In an OpenGL 3.3 core context
// and in an OpenGL ES 3.0 one, each where there is one. One line per case, then PASS.
//
//   look_agreement TEXTURE
//   look_agreement TEXTURE --pictures OUT_DIR
//
// With --pictures, only the processor's pictures of the table are made, without OpenGL, and
// written into OUT_DIR as LOOK-WIDTHxHEIGHT-X,Y,Z.ppm, for the page's test to hold the
// browsers' pictures to.
//
// Exit status 0: all agree; 1: not (the first differing pixels on stderr); 2: bad arguments
// or input; 77 (skipped): no display or no OpenGL context to draw with.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver/single_frame.h"
#include "frame/colours.h"
#include "image/pcx.h"
#include "look/crt_picture.h"
#include "platform/cpu_scaler.h"
#include "platform/gpu/gpu_scaler.h"
#include "platform/picture_layout.h"
#include "platform/sdl/gl_context.h"

namespace {

struct Size {
    int width, height;
};
struct Angles {
    int x, y, z;
};

// The three sizes of a 4:3 window, a 1080p and a 4K display; and the smallest picture with 400
// separate beam lines.
constexpr std::array<Size, 4> kSizes{{{960, 720}, {1920, 1080}, {3840, 2160}, {1600, 1200}}};
// Frames with wide flat areas, steep edges and the square seen edge-on.
constexpr std::array<Angles, 3> kFrames{{{45, 30, 10}, {0, 0, 0}, {123, 234, 345}}};
constexpr int kTolerance = 2;

constexpr std::array<Look, 2> kLooks{Look::sharp, Look::crt};
const char* lookName(Look look) {
    return look == Look::crt ? "crt" : "sharp";
}

// An output picture: RGB bytes, rows from the top.
using Rgb = std::vector<uint8_t>;

Rgb processorPicture(Look look, const BackBuffer& frame, const Palette& palette, Size size) {
    std::vector<uint32_t> argb(static_cast<std::size_t>(size.width) * size.height);
    auto* pixels = reinterpret_cast<uint8_t*>(argb.data());
    const std::ptrdiff_t pitch = std::ptrdiff_t{size.width} * 4;
    if (look == Look::crt) {
        const PictureLayout layout = layoutPicture(Scaler::sharp, 240, size.width, size.height);
        std::array<uint8_t, 768> rgb{};
        for (std::size_t k = 0; k < rgb.size(); ++k) rgb[k] = expand6To8(palette[k] & 63);
        auto crt = std::make_unique<CrtPicture>();
        prepareCrtPicture(*crt, size.width, size.height,
                          {layout.x, layout.y, layout.width, layout.height}, CrtPixelFormat{});
        drawCrtPicture(*crt, frame.data(), rgb.data(), pixels, pitch);
    } else {
        std::array<uint32_t, 256> colours = argbColours(palette);
        CpuScaler scaler;
        prepareCpuScaler(scaler, Scaler::sharp, 240, size.width, size.height);
        scalePicture(scaler, frame.data(), colours.data(), 0xFF000000u, pixels, pitch);
    }
    Rgb rgb(argb.size() * 3);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(argb[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(argb[i]);
    }
    return rgb;
}

// What OpenGL draws into a framebuffer of the size, read back.
Rgb gpuPicture(GpuScaler& gpu, Look look, const BackBuffer& frame, const Palette& palette,
               Size size) {
    std::array<uint32_t, 256> rgba{};
    for (std::size_t k = 0; k < rgba.size(); ++k)
        rgba[k] = rgbaInMemory(expand6To8(palette[3 * k] & 63), expand6To8(palette[3 * k + 1] & 63),
                               expand6To8(palette[3 * k + 2] & 63));
    std::vector<uint32_t> colours(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) colours[i] = rgba[frame[i]];
    loadGpuFrame(gpu, colours.data());

    GLuint target = 0, pixels = 0;
    glGenFramebuffers(1, &target);
    glGenRenderbuffers(1, &pixels);
    glBindRenderbuffer(GL_RENDERBUFFER, pixels);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pixels);
    drawGpuPicture(gpu, look, layoutPicture(Scaler::sharp, 240, size.width, size.height),
                   size.width, size.height, target);
    std::vector<uint8_t> read(static_cast<std::size_t>(size.width) * size.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glDeleteFramebuffers(1, &target);
    glDeleteRenderbuffers(1, &pixels);

    // OpenGL's rows run from the bottom.
    Rgb rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const std::size_t from =
                (static_cast<std::size_t>(size.height - 1 - y) * size.width + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * size.width + x) * 3;
            std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(from), 3,
                        rgb.begin() + static_cast<std::ptrdiff_t>(to));
        }
    return rgb;
}

bool writePpm(const std::string& path, const Rgb& rgb, Size size) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << size.width << ' ' << size.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(out);
}

// The largest difference of any channel, and how many pixels differ at all; the first few
// pixels past the tolerance on stderr.
int compare(const Rgb& a, const Rgb& b, Size size, long& differing) {
    int most = 0, told = 0;
    differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int{a[i + c]} - int{b[i + c]}));
        if (d > 0) ++differing;
        if (d > kTolerance && told++ < 5) {
            const auto p = static_cast<long>(i / 3);
            std::fprintf(stderr, "  (%ld, %ld): processor #%02x%02x%02x, OpenGL #%02x%02x%02x\n",
                         p % size.width, p / size.width, a[i], a[i + 1], a[i + 2], b[i], b[i + 1],
                         b[i + 2]);
        }
        most = std::max(most, d);
    }
    return most;
}

} // namespace

int main(int argc, char** argv) {
    const bool picturesOnly = argc == 4 && std::string(argv[2]) == "--pictures";
    if (argc != 2 && !picturesOnly) {
        std::fprintf(stderr, "usage: look_agreement TEXTURE [--pictures OUT_DIR]\n");
        return 2;
    }
    const std::string outDir = picturesOnly ? argv[3] : "";
    Palette palette{};
    auto texture = std::make_unique<Texture>();
    if (loadPcxPalette(argv[1], palette) != 1 || loadPcxTexture(argv[1], *texture) != 1) {
        std::fprintf(stderr, "look_agreement: cannot read the texture %s\n", argv[1]);
        return 2;
    }

    auto frame = std::make_unique<BackBuffer>();
    if (picturesOnly) {
        for (const Angles angles : kFrames) {
            renderSingleFrame(*texture, angles.x, angles.y, angles.z, *frame);
            for (const Size size : kSizes)
                for (const Look look : kLooks) {
                    const std::string name =
                        outDir + "/" + lookName(look) + "-" + std::to_string(size.width) + "x" +
                        std::to_string(size.height) + "-" + std::to_string(angles.x) + "," +
                        std::to_string(angles.y) + "," + std::to_string(angles.z) + ".ppm";
                    if (!writePpm(name, processorPicture(look, *frame, palette, size), size)) {
                        std::fprintf(stderr, "look_agreement: cannot write %s\n", name.c_str());
                        return 2;
                    }
                }
        }
        return 0;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("no display (%s): skipped\n", SDL_GetError());
        return 77;
    }
    askForGlFramebuffer();
    SDL_Window* window =
        SDL_CreateWindow("look_agreement", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) {
        std::printf("no OpenGL window (%s): skipped\n", SDL_GetError());
        return 77;
    }
    // Desktop OpenGL's context first, as the window takes it, then OpenGL ES's, which takes
    // the shaders as they are.
    bool agree = true;
    int contexts = 0;
    for (const bool es : {false, true}) {
        GlContext gl;
        std::string error;
        if (!makeGlContext(window, gl, error, es)) {
            std::printf("no OpenGL%s context (%s)\n", es ? " ES" : "", error.c_str());
            continue;
        }
        ++contexts;
        GpuScaler gpu;
        if (!startGpuScaler(gpu, gl.es, error)) {
            std::fprintf(stderr, "look_agreement: %s\n", error.c_str());
            return 1;
        }
        std::printf("OpenGL%s: %s\n", gl.es ? " ES" : "", glRendererName().c_str());
        for (const Angles angles : kFrames) {
            renderSingleFrame(*texture, angles.x, angles.y, angles.z, *frame);
            for (const Size size : kSizes)
                for (const Look look : kLooks) {
                    const Rgb cpu = processorPicture(look, *frame, palette, size);
                    const Rgb gpuShown = gpuPicture(gpu, look, *frame, palette, size);
                    long differing = 0;
                    std::printf("%s %dx%d frame %d,%d,%d:\n", lookName(look), size.width,
                                size.height, angles.x, angles.y, angles.z);
                    const int most = compare(cpu, gpuShown, size, differing);
                    std::printf("  largest difference %d/255, %ld pixels differ\n", most,
                                differing);
                    if (most > kTolerance || (look == Look::sharp && most != 0)) agree = false;
                }
        }
        stopGpuScaler(gpu);
        releaseGlContext(gl);
    }
    SDL_DestroyWindow(window);
    if (contexts == 0) {
        std::printf("no OpenGL context to draw with: skipped\n");
        return 77;
    }
    SDL_Quit();
    std::printf(agree ? "PASS\n" : "FAIL\n");
    return agree ? 0 : 1;
}
