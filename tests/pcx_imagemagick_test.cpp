// Our loader against an independent PCX implementation, ImageMagick, in both directions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_files.h"

namespace {

const char* const kConvert = "/usr/bin/convert";

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The image as ImageMagick decodes it: 8-bit red, green, blue per pixel.
Bytes imageMagickRgb(const std::string& pcx) {
    const std::string rgb = pcx + ".rgb";
    EXPECT_TRUE(run(std::string(kConvert) + " '" + pcx + "' -depth 8 'rgb:" + rgb + "'"));
    return readFile(rgb);
}

// Every texel, looked up in the loaded palette, has the colour ImageMagick gives its pixel,
// reduced to 6 bits.
// Where no palette colour is repeated, as in our texture, equal colours mean equal indices.
void expectSameImage(const Loaded& l, const Bytes& rgb) {
    ASSERT_EQ(rgb.size(), 3u * 128 * 128);
    int mismatches = 0;
    for (std::size_t p = 0; p < l.texture.size(); ++p)
        for (std::size_t c = 0; c < 3; ++c)
            mismatches += l.palette[3u * l.texture[p] + c] != rgb[3 * p + c] >> 2;
    EXPECT_EQ(mismatches, 0);
}

class ImageMagickPcx : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(kConvert, X_OK) != 0) GTEST_SKIP() << kConvert << " is not installed";
    }
};

TEST_F(ImageMagickPcx, DecodesOurTextureLikeOurLoader) {
    const std::string asset = tempPath("asset.pcx");
    writeFile("asset.pcx", readFile(std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx"));
    const Loaded l = loadBoth(asset);
    ASSERT_EQ(l.paletteResult, 1);
    ASSERT_EQ(l.textureResult, 1);
    expectSameImage(l, imageMagickRgb(asset));
}

TEST_F(ImageMagickPcx, OurLoaderReadsAFileImageMagickWrote) {
    // 200 colours, each 8-bit value a multiple of 4 and every colour distinct in 6 bits; short
    // runs, literals and whole-line runs.
    const std::string ppmHeader = "P6 128 128 255\n";
    Bytes source;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int k = y % 16 ? (x / 3 + y * 5) % 200 : 17;
            for (int v : {(k & 63) * 4, ((k >> 6) * 16 + 5) * 4, ((k * 7) & 63) * 4})
                source.push_back(static_cast<uint8_t>(v));
        }
    }
    Bytes ppm(ppmHeader.begin(), ppmHeader.end());
    ppm.insert(ppm.end(), source.begin(), source.end());
    const std::string in = writeFile("source.ppm", ppm);
    const std::string pcx = tempPath("written.pcx");
    ASSERT_TRUE(run(std::string(kConvert) + " '" + in + "' -type Palette 'PCX:" + pcx + "'"));

    const Bytes f = readFile(pcx);
    ASSERT_GT(f.size(), 128u + 769u);
    // Run-length encoded, 8 bits, one plane of 128 bytes per line, colour table at the end.
    EXPECT_EQ((Bytes{f[2], f[3], f[65], f[66], f[67], f[f.size() - 769]}),
              (Bytes{1, 8, 1, 128, 0, 12}));

    const Loaded l = loadBoth(pcx);
    ASSERT_EQ(l.paletteResult, 1);
    ASSERT_EQ(l.textureResult, 1);
    const Bytes rgb = imageMagickRgb(pcx);
    EXPECT_TRUE(rgb == source);
    expectSameImage(l, rgb);
}

} // namespace
