// The processor's scaler to the byte: its tables, and every pixel it writes, for each scaler
// over a table of window sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "frame/buffers.h"
#include "platform/cpu_scaler.h"
#include "platform/picture_layout.h"
#include "platform/video_path.h"

namespace {

struct WindowCase {
    Scaler scaler;
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) {
    const char* names[] = {"sharp", "nearest", "integer"};
    return out << names[static_cast<int>(c.scaler)] << " " << c.width << "x" << c.height;
}

// Checks the steps of one axis: each output line shows a source line or blends it with the
// next one; the lines go forward; the sharp scalers blend at most one line between two source
// lines, and every source line gets the same share of the output, within a line.
void checkAxis(const std::vector<AxisStep>& steps, int source, int factor, const char* axis) {
    SCOPED_TRACE(axis);
    if (steps.empty()) return; // a window too small for a line of the picture: all black
    std::vector<int64_t> share(static_cast<std::size_t>(source)); // in 1 / 256 of a line
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const AxisStep& s = steps[i];
        ASSERT_LT(s.first, source);
        ASSERT_LT(s.weight, 256);
        if (s.weight == 0) {
            ASSERT_EQ(s.second, s.first) << "line " << i;
        } else {
            ASSERT_NE(factor, 0) << "nearest blends at line " << i;
            ASSERT_EQ(s.second, s.first + 1) << "line " << i;
        }
        if (i > 0) {
            ASSERT_GE(s.first, steps[i - 1].first) << "line " << i;
            // Two blended lines in a row between the same source lines: a soft edge.
            if (factor > 0 && steps.size() >= static_cast<std::size_t>(source)) {
                ASSERT_FALSE(s.weight != 0 && steps[i - 1].weight != 0 &&
                             s.first == steps[i - 1].first)
                    << "lines " << i - 1 << " and " << i;
            }
        }
        share[s.first] += 256 - s.weight;
        share[s.second] += s.weight;
    }
    if (steps.size() < static_cast<std::size_t>(source)) return; // smaller: lines are skipped
    const int64_t even = int64_t{256} * static_cast<int64_t>(steps.size()) / source;
    for (int k = 0; k < source; ++k)
        EXPECT_LE(std::abs(share[static_cast<std::size_t>(k)] - even), 256 + 1)
            << "source line " << k << " gets " << share[static_cast<std::size_t>(k)] / 256.0
            << " lines, not " << even / 256.0;
}

class PictureScalerTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PictureScalerTest, EveryPixelIsTheTabulatedBlendOfItsSourcePixels) {
    const WindowCase& c = GetParam();
    CpuScaler scaler;
    prepareCpuScaler(scaler, c.scaler, 240, c.width, c.height);
    const PictureLayout& p = scaler.layout;
    const PictureLayout want = layoutPicture(c.scaler, 240, c.width, c.height);
    ASSERT_EQ(p.x, want.x);
    ASSERT_EQ(p.width, want.width);
    ASSERT_EQ(p.height, want.height);
    checkAxis(scaler.columns, kScreenWidth, p.factorX, "across");
    checkAxis(scaler.rows, kScreenHeight, p.factorY, "down");
    if (c.scaler == Scaler::integer && p.factorY > 0 && p.height % kScreenHeight == 0) {
        for (const AxisStep& s : scaler.rows) ASSERT_EQ(s.weight, 0); // whole lines a row
    }

    // Neighbours always differ, in every byte; the colours have an alpha byte of their own.
    BackBuffer frame{};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>((i * 37 + i / kScreenWidth * 11) & 0xFF);
    std::vector<uint32_t> colours(256);
    for (uint32_t k = 0; k < 256; ++k) colours[k] = k * 0x9E3779B1u | 0x01010101u;
    const uint32_t black = 0xFF000000u;

    // Rows padded beyond the output, which must stay as they are.
    const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(c.width) * 4 + 12;
    std::vector<uint8_t> out(static_cast<std::size_t>(pitch) * c.height, 0xA5);
    scalePicture(scaler, frame.data(), colours.data(), black, out.data(), pitch);

    auto source = [&](int x, int y) {
        return colours[frame[static_cast<std::size_t>(y) * kScreenWidth + x]];
    };
    long wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(out.data() + y * pitch);
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            uint32_t expected = black;
            if (inside) {
                const AxisStep cx = scaler.columns[static_cast<std::size_t>(x - p.x)];
                const AxisStep cy = scaler.rows[static_cast<std::size_t>(y - p.y)];
                const uint32_t top =
                    blendColour(source(cx.first, cy.first), source(cx.second, cy.first), cx.weight);
                const uint32_t bottom = blendColour(source(cx.first, cy.second),
                                                    source(cx.second, cy.second), cx.weight);
                expected = blendColour(top, bottom, cy.weight);
            }
            if (row[x] != expected && wrong++ < 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << row[x] << ", not "
                              << expected << (inside ? "" : " (black)");
        }
        for (std::ptrdiff_t k = c.width * 4; k < pitch; ++k)
            ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + k)], 0xA5) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureScalerTest, ::testing::ValuesIn([] {
                             std::vector<WindowCase> cases;
                             // Tiny, odd, the default, 4:3 larger, wide, tall, full HD, 4K.
                             const int sizes[][2] = {{1, 1},       {2, 3},      {7, 5},
                                                     {321, 201},   {960, 720},  {1000, 750},
                                                     {1023, 767},  {2560, 720}, {640, 1000},
                                                     {1920, 1080}, {3840, 2160}};
                             for (Scaler s : {Scaler::sharp, Scaler::nearest, Scaler::integer})
                                 for (const auto& size : sizes)
                                     cases.push_back({s, size[0], size[1]});
                             return cases;
                         }()));

// Drawing only what changed leaves the output byte for byte as drawing it all again: frames
// that change in a rectangle, a pixel at each edge, not at all, everywhere; new colours; the
// output moved elsewhere (drawn whole, over what was there). Every pixel that changed lies in
// the rectangle it gives.
TEST(CpuScalerChanges, LeaveTheOutputAsAWholeDrawing) {
    const int sizes[][2] = {{7, 5}, {321, 201}, {960, 720}, {1023, 767}, {640, 1000}, {1920, 1080}};
    for (Scaler kind : {Scaler::sharp, Scaler::nearest, Scaler::integer}) {
        for (const auto& size : sizes) {
            const int width = size[0], height = size[1];
            SCOPED_TRACE((::testing::Message() << WindowCase{kind, width, height}));
            CpuScaler changes, whole;
            prepareCpuScaler(changes, kind, 240, width, height);
            prepareCpuScaler(whole, kind, 240, width, height);
            const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(width) * 4 + 8;
            const std::size_t bytes = static_cast<std::size_t>(pitch) * height;
            std::vector<uint8_t> kept(bytes, 0xA5), elsewhere(bytes, 0x5A), want(bytes, 0xA5);

            BackBuffer frame{};
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = static_cast<uint8_t>((i * 37 + i / kScreenWidth * 11) & 0xFF);
            std::vector<uint32_t> colours(256);
            for (uint32_t k = 0; k < 256; ++k) colours[k] = k * 0x9E3779B1u | 0x01010101u;
            uint32_t black = 0xFF000000u;
            scalePictureChanges(changes, frame.data(), colours.data(), black, kept.data(), pitch);

            auto paint = [&](int x0, int y0, int x1, int y1, uint8_t index) {
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        frame[static_cast<std::size_t>(y) * kScreenWidth + x] =
                            static_cast<uint8_t>(index + x);
            };
            for (int step = 0; step < 12; ++step) {
                SCOPED_TRACE(step);
                uint8_t* into = kept.data();
                switch (step) {
                case 0:
                    paint(100, 50, 180, 120, 3);
                    break;
                case 1:
                    paint(0, 0, 0, 0, 9);
                    break;
                case 2:
                    paint(319, 199, 319, 199, 9);
                    break;
                case 3:
                    paint(0, 199, 0, 199, 1);
                    break;
                case 4:
                    paint(319, 0, 319, 0, 1);
                    break;
                case 5:
                    break; // the same frame
                case 6:
                    paint(1, 1, 318, 198, 77);
                    break;
                case 7:
                    paint(15, 16, 16, 17, 200);
                    break; // across 16-pixel chunks
                case 8:
                    colours[frame[0]] ^= 0x00FF0000u;
                    break;
                case 9:
                    black = 0xFF010203u;
                    break;
                case 10:
                    paint(40, 60, 41, 61, 5);
                    into = elsewhere.data();
                    break;
                case 11:
                    paint(0, 0, 319, 199, 128);
                    into = elsewhere.data();
                    break;
                }
                const std::vector<uint8_t> before(into, into + bytes);
                const PixelArea area =
                    scalePictureChanges(changes, frame.data(), colours.data(), black, into, pitch);
                scalePicture(whole, frame.data(), colours.data(), black, want.data(), pitch);
                // What changed lies in the rectangle it gives (the window updates that alone).
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width * 4; ++x) {
                        const std::size_t at = static_cast<std::size_t>(y * pitch + x);
                        if (before[at] == into[at]) continue;
                        ASSERT_TRUE(x / 4 >= area.x && x / 4 < area.x + area.width && y >= area.y &&
                                    y < area.y + area.height)
                            << "(" << x / 4 << ", " << y << ") changed outside " << area.x << ","
                            << area.y << " " << area.width << "x" << area.height;
                    }
                // The pixels, not the padding beyond each row (which neither writes).
                const uint8_t* got = step >= 10 ? elsewhere.data() : kept.data();
                for (int y = 0; y < height; ++y)
                    ASSERT_TRUE(std::equal(want.data() + y * pitch,
                                           want.data() + y * pitch + width * 4, got + y * pitch))
                        << "row " << y;
            }
        }
    }
}

// Weights where the graphics path's picture was compared to the byte (the window tests hold
// the whole picture to it): the default window's sharp rows, full HD's nearest columns, where
// a centre on the edge between two source pixels takes the first.
TEST(PictureScalerSteps, MatchWhatTheGraphicsPathSamples) {
    const std::vector<AxisStep> rows = axisSteps(kScreenHeight, 720, 4);
    ASSERT_EQ(rows.size(), 720u);
    EXPECT_EQ(rows[3].first, 0);
    EXPECT_EQ(rows[3].second, 1);
    EXPECT_EQ(rows[3].weight, 100); // 800 lines sampled at 3.389 for output line 3
    EXPECT_EQ(rows[0].weight, 0);   // before the first line's centre: clamped
    EXPECT_EQ(rows[719].first, 199);

    const std::vector<AxisStep> columns = axisSteps(kScreenWidth, 1440, 0);
    EXPECT_EQ(columns[580].first, 128); // 580.5 / 4.5 = 129 exactly
    EXPECT_EQ(columns[581].first, 129);

    // Halves round up, as the graphics path's linear filter does.
    EXPECT_EQ(blendColour(0x0000006Du, 0x0000009Eu, 128), 0x00000086u);
    EXPECT_EQ(blendColour(0xFF000000u, 0xFF454551u, 100), 0xFF1B1B20u);
}

// The renderers that run on the processor, by the names OpenGL gives them.
TEST(VideoPathTest, SoftwareRenderersByName) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                             "Mesa X11 (swrast)", "Google SwiftShader"})
        EXPECT_TRUE(isSoftwareRendererName(name)) << name;
    for (const char* name :
         {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)",
          "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060", "virgl", ""})
        EXPECT_FALSE(isSoftwareRendererName(name)) << name;
}

} // namespace
