// Whole frames of the scene with the committed texture, against stored hashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/single_frame.h"
#include "image/pcx.h"
#include "image/png_writer.h"

namespace {

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

uint64_t fnv1a64(const BackBuffer& frame) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : frame) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

struct GoldenFrame : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(loadPcxPalette(kAsset.c_str(), palette), 1) << kAsset;
        ASSERT_EQ(loadPcxTexture(kAsset.c_str(), texture), 1) << kAsset;
    }
    uint8_t texel(int u, int v) const { return texture[static_cast<std::size_t>(v * 128 + u)]; }
    uint8_t pixel(int x, int y) const { return frame[static_cast<std::size_t>(y * 320 + x)]; }
    Palette palette{};
    Texture texture{};
    BackBuffer frame{};
};

// The first frame: the square covers rows 43..157 and columns 103..217 with the texture
// upright and unmirrored; nothing else is drawn.
TEST_F(GoldenFrame, FirstFrameOutlineAndCorners) {
    renderSingleFrame(texture, 0, 0, 0, frame);
    EXPECT_EQ(pixel(103, 43), texel(0, 0));
    EXPECT_EQ(pixel(217, 43), texel(127, 0));
    EXPECT_EQ(pixel(103, 157), texel(0, 127));
    EXPECT_EQ(pixel(217, 157), texel(127, 127));
    Texture marked = texture; // no texel 0, so that every covered pixel shows
    for (uint8_t& t : marked) t = static_cast<uint8_t>(t | 0x80);
    renderSingleFrame(marked, 0, 0, 0, frame);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool inside = y >= 43 && y <= 157 && x >= 103 && x <= 217;
            ASSERT_EQ(pixel(x, y) != 0, inside) << x << "," << y;
        }
}

TEST_F(GoldenFrame, FramesMatchStoredHashes) {
    struct Golden {
        int32_t x, y, z;
        uint64_t hash;
    };
    // Looked at before they were stored: upright and unmirrored at 0,0,0 and 360,360,360
    // (which come out identical), the back face at 180,0,0, thin slivers near edge-on.
    const Golden goldens[] = {
        {0, 0, 0, 0xea345041990719d7},       {3, 2, 2, 0x2ccaccaef6b1ce7e},
        {90, 0, 0, 0x6026c3e3507ca7e5},      {89, 1, 0, 0x8aa38a96ee3a8e65},
        {100, 0, 0, 0x72ffc64c2b7a20af},     {180, 0, 0, 0x884f9bf7c5fda463},
        {45, 30, 60, 0xc49f5154be252ef7},    {360, 360, 360, 0xea345041990719d7},
        {200, 100, 300, 0x1a4906cc33706330},
    };
    for (const Golden& g : goldens) {
        renderSingleFrame(texture, g.x, g.y, g.z, frame);
        const uint64_t hash = fnv1a64(frame);
        if (hash == g.hash) continue;
        const std::string name = "golden-" + std::to_string(g.x) + "-" + std::to_string(g.y) + "-" +
                                 std::to_string(g.z) + "-actual.png";
        const std::string path = std::string(TEXSPIN_BINARY_DIR) + "/" + name;
        std::string error;
        const bool written = writeIndexedPng(path, frame, palette, error);
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(hash));
        ADD_FAILURE() << "frame " << g.x << "," << g.y << "," << g.z << " hashes to " << hex
                      << (written ? "; the frame is in " + path : "; cannot write it: " + error);
    }
}

} // namespace
