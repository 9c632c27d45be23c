// The i486 row stepper against the span filler's stepping loop, as an i386 process with the DOS
// build's flags: there the filler's rows go to the stepper wherever their values stay within
// 30 bits, and the stepping reference fills the same rows pixel by pixel. One row a case, from
// a table of kinds: denom near zero and far from it, of both signs, rising and falling ratios
// inside the texture and far outside, perX values that wrap, stops at the first pixel,
// one-pixel and full 320-pixel rows, texture sizes 1..128. Prints the first case that differs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "frame/buffers.h"
#include "render/spans.h"

namespace {

struct Row {
    int32_t left, right;
    int32_t denom, uNum, vNum; // at the row's first pixel
    int32_t perX[3];           // of u, v and denom
    bool uUp, vUp;
    int32_t texWidth, texHeight;
};

// The plane with perX and value at column x of row 100 (perY 0, so the rows agree).
PlaneCoefs planeAt(int32_t perX, int32_t value, int32_t x) {
    const uint32_t base =
        static_cast<uint32_t>(value) - static_cast<uint32_t>(perX) * static_cast<uint32_t>(160 - x);
    return PlaneCoefs{perX, 0, static_cast<int32_t>(base)};
}

struct Filler {
    using Fill = void (*)(EdgeTables&, const ClipWindow&, BackBuffer&, const SceneObject&,
                          const TexturePlanes&);
    std::unique_ptr<BackBuffer> frame = std::make_unique<BackBuffer>();
    void run(Fill fill, const Row& r, const uint8_t* texels) {
        TexturePlanes p;
        p.uNumPlane = planeAt(r.perX[0], r.uNum, r.left);
        p.vNumPlane = planeAt(r.perX[1], r.vNum, r.left);
        p.denomPlane = planeAt(r.perX[2], r.denom, r.left);
        p.uTrendBase = r.uUp ? 1 : -1;
        p.vTrendBase = r.vUp ? 1 : -1;
        EdgeTables edges;
        edges.spanTop = edges.spanBottom = 100;
        edges.leftEdge[100] = r.left;
        edges.rightEdge[100] = r.right;
        SceneObject object;
        object.texels = texels;
        object.texWidth = r.texWidth;
        object.texHeight = r.texHeight;
        frame->fill(0xEE);
        fill(edges, ClipWindow{}, *frame, object, p);
    }
};

struct Kinds {
    std::mt19937 gen{4861};
    int64_t in(int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(gen);
    }
    int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

    // Case k: its kind is k % 8.
    Row make(int k) {
        Row r{};
        r.texWidth = k % 3 == 0 ? static_cast<int32_t>(in(1, 128)) : 128;
        r.texHeight = k % 5 == 0 ? static_cast<int32_t>(in(1, 128)) : 128;
        r.uUp = in(0, 1) != 0;
        r.vUp = in(0, 1) != 0;
        r.left = static_cast<int32_t>(in(0, 319));
        r.right = static_cast<int32_t>(in(r.left, 319));
        if (k % 4 == 0) r.left = 0, r.right = 319; // full rows
        const int64_t sign = in(0, 1) ? 1 : -1;
        // denom's magnitude: near zero, the scene's, up to the 30-bit limit and past it.
        static constexpr int64_t kMagnitudes[] = {4, 2000, 70000, 1 << 22, 1 << 23, INT32_MAX};
        const int64_t w = in(1, kMagnitudes[in(0, 5)]);
        int64_t xw = in(-3, 3) * w / static_cast<int64_t>(in(20, 400)) + in(-2, 2);
        auto numFor = [&](int32_t size) { // a ratio in or about the texture, drifting
            const int64_t ratio = in(-3, size + 3);
            const int64_t drift = in(-2 * size, 2 * size);
            const int64_t num = ratio * w + in(-w, w);
            const int64_t perX = (ratio * xw + drift * w / 320) + in(-3, 3);
            return std::pair{num, perX};
        };
        auto [u, xu] = numFor(r.texWidth);
        auto [v, xv] = numFor(r.texHeight);
        switch (k % 8) {
        case 0: // whole multiples of denom, where a counter's test is an equality
            u = w * in(-1, r.texWidth);
            xu = xw * in(-1, r.texWidth);
            v = w * in(-1, r.texHeight);
            xv = xw * in(-1, r.texHeight);
            break;
        case 1: // denom reaches zero within a few pixels (or at the first)
            r.right = 319, r.left = static_cast<int32_t>(in(0, 300));
            xw = (w + in(0, 3)) / in(1, 5);
            break;
        case 2: // anything at all, wrapping everywhere
            u = in(INT32_MIN, INT32_MAX), v = in(INT32_MIN, INT32_MAX);
            xu = in(INT32_MIN, INT32_MAX), xv = in(INT32_MIN, INT32_MAX);
            if (in(0, 1)) xw = in(INT32_MIN, INT32_MAX);
            break;
        case 3: // huge perX values next to a small denom
            xu = in(-(int64_t{1} << 31), int64_t{1} << 31) / in(1, 1 << 12);
            xv = in(-(int64_t{1} << 31), int64_t{1} << 31) / in(1, 1 << 12);
            break;
        case 4: // a falling counter's num reaching zero soon
            xu = u / in(1, 40) + in(-2, 2);
            xv = v / in(1, 40) + in(-2, 2);
            break;
        default:
            break; // the scene's kind of row
        }
        r.denom = wrap(sign * w);
        r.perX[2] = wrap(sign * xw);
        r.uNum = wrap(sign * u);
        r.vNum = wrap(sign * v);
        r.perX[0] = wrap(sign * xu);
        r.perX[1] = wrap(sign * xv);
        return r;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int cases = argc > 1 ? std::atoi(argv[1]) : 400000;
    Texture texture;
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<uint8_t>((i * 37 + i / 128 * 11) % 251);
    Filler stepper, reference;
    Kinds kinds;
    for (int k = 0; k < cases; ++k) {
        const Row r = kinds.make(k);
        stepper.run(fillTextureSpans, r, texture.data());
        reference.run(fillTextureSpansStepping, r, texture.data());
        if (*stepper.frame != *reference.frame) {
            int x = 0;
            const uint8_t* a = stepper.frame->data() + 100 * kScreenWidth;
            const uint8_t* b = reference.frame->data() + 100 * kScreenWidth;
            while (a[x] == b[x]) ++x;
            std::printf("FAIL: case %d (kind %d): pixel %d differs; row %d..%d denom %d u %d v %d "
                        "perX %d %d %d up %d %d texture %dx%d\n",
                        k, k % 8, x, r.left, r.right, r.denom, r.uNum, r.vNum, r.perX[0], r.perX[1],
                        r.perX[2], r.uUp, r.vUp, r.texWidth, r.texHeight);
            return 1;
        }
    }
    std::printf("%d rows, the same from the i486 row stepper as from the stepping loop\n", cases);
    return 0;
}
