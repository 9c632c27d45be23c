/*
 * Checks the committed texture asset from three sides: the generator program writes the same bytes
 * again, the raw bytes follow the PCX layout, and the decoded picture suits its use. The first two
 * tests work on the file's bytes alone. The last goes through loadBoth, so it also compares the
 * file loaders with the in-memory decoders before it looks at texels and colours.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "test_files.h"

namespace {

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

TEST(TextureAsset, GeneratorReproducesTheCommittedFile) {
    const std::string made = tempPath("made.pcx");
    const std::string command = std::string("'") + TEXSPIN_MAKE_TEXTURE + "' '" + made + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Bytes asset = readFile(kAsset);
    // readFile returns no bytes for a file it cannot open, so without this two unreadable files
    // would compare equal.
    ASSERT_FALSE(asset.empty());
    EXPECT_TRUE(readFile(made) == asset) << "regenerate with: make_texture assets/s_brivel.pcx";
}

// A standard 8-bit PCX: the header's fields, lines whose runs end exactly at the line end,
// values of 192 and more only in runs, then the byte 12 and the colour table.
TEST(TextureAsset, IsAStandardRunLengthEncodedPcx) {
    const Bytes f = readFile(kAsset);
    // Keeps the header reads in bounds and the later f.size() - 769 from wrapping below zero.
    ASSERT_GT(f.size(), 128u + 769u);
    // Low byte first: bytes 128 and 0 at offset 66 give 128.
    auto word = [&](std::size_t at) { return f[at] | f[at + 1] << 8; };
    EXPECT_EQ(f[0], 10);
    EXPECT_EQ(f[1], 5);
    EXPECT_EQ(f[2], 1);
    EXPECT_EQ(f[3], 8);
    EXPECT_EQ((std::vector<int>{word(4), word(6), word(8), word(10)}),
              (std::vector<int>{0, 0, 127, 127}));
    EXPECT_EQ(f[65], 1);
    EXPECT_EQ(word(66), 128);
    EXPECT_EQ(word(68), 1);

    std::size_t at = 128;
    for (int row = 0; row < 128 && at < f.size(); ++row) {
        int x = 0;
        while (x < 128 && at < f.size()) {
            const uint8_t b = f[at++];
            // Two set top bits mark a run whose low six bits are its length: 0xC5 followed by 9 is
            // five texels of 9. A run crossing the line end leaves x above 128 and fails below.
            if ((b & 0xC0) == 0xC0) {
                EXPECT_GT(b & 0x3F, 0) << "row " << row;
                x += b & 0x3F;
                ++at;
            } else {
                ++x;
            }
        }
        EXPECT_EQ(x, 128) << "row " << row << " does not end at its last texel";
    }
    // The table takes 1 + 256 * 3 = 769 bytes, so the texel data must stop exactly there.
    EXPECT_EQ(at, f.size() - 769);
    EXPECT_EQ(f[f.size() - 769], 12);
}

TEST(TextureAsset, ShowsOrientationAndUsesARichPalette) {
    const Loaded l = loadBoth(kAsset);
    ASSERT_EQ(l.paletteResult, 1);
    ASSERT_EQ(l.textureResult, 1);
    auto texel = [&](int u, int v) { return l.texture[static_cast<std::size_t>(v * 128 + u)]; };

    // The seven mirrorings and quarter turns of the square other than the identity.
    const std::function<uint8_t(int, int)> moved[] = {
        [&](int u, int v) { return texel(127 - u, v); },
        [&](int u, int v) { return texel(u, 127 - v); },
        [&](int u, int v) { return texel(v, u); },
        [&](int u, int v) { return texel(127 - v, 127 - u); },
        [&](int u, int v) { return texel(127 - u, 127 - v); },
        [&](int u, int v) { return texel(v, 127 - u); },
        [&](int u, int v) { return texel(127 - v, u); },
    };
    for (std::size_t k = 0; k < std::size(moved); ++k) {
        int same = 0;
        for (int v = 0; v < 128; ++v)
            for (int u = 0; u < 128; ++u) same += moved[k](u, v) == texel(u, v);
        // Fewer than 8192 of the 16384 texels may stay the same, so a flipped or turned picture is
        // clearly different.
        EXPECT_LT(same, 128 * 128 / 2) << "symmetry " << k;
    }

    const std::set<uint8_t> used(l.texture.begin(), l.texture.end());
    EXPECT_GT(used.size(), 100u);
    // Index 0 is the black background; every 6-bit colour names one index only.
    EXPECT_EQ((std::vector<int>{l.palette[0], l.palette[1], l.palette[2]}),
              (std::vector<int>{0, 0, 0}));
    std::set<int> colours;
    // Six bits per component pack without overlap as long as each is below 64.
    for (std::size_t k = 0; k < 256; ++k)
        colours.insert(l.palette[3 * k] << 12 | l.palette[3 * k + 1] << 6 | l.palette[3 * k + 2]);
    EXPECT_EQ(colours.size(), 256u);
}

} // namespace
