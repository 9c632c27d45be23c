// The icon: the square cut out of a frame, and the icon files the build makes.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "icon/icon.h"
#include "test_files.h"

namespace {

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";

struct Frames {
    BackBuffer frame{};
    BackBuffer coverage{};
    Palette palette{};
};

const uint8_t* pixelAt(const RgbaImage& image, int x, int y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST(Icon, ABoxIsCentredInTheShapeTheFrameIsShownIn) {
    // 100 columns by 100 rows: shown 100 wide and 120 tall, so a 24-pixel icon (5 units a
    // pixel) has two transparent columns on each side and opaque colour 7 everywhere else.
    auto f = std::make_unique<Frames>();
    f->palette[21] = 63; // colour 7: full red, a little blue
    f->palette[23] = 8;
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 200; ++x) {
            f->coverage[static_cast<std::size_t>(y) * kScreenWidth + x] = 1;
            f->frame[static_cast<std::size_t>(y) * kScreenWidth + x] = 7;
        }
    f->frame[0] = 9; // not covered: never shows
    const RgbaImage icon = iconFromFrame(f->frame, f->coverage, f->palette, 24);
    ASSERT_EQ(icon.width, 24);
    ASSERT_EQ(icon.height, 24);
    ASSERT_EQ(icon.pixels.size(), 24u * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint8_t* p = pixelAt(icon, x, y);
            if (x < 2 || x >= 22) {
                EXPECT_EQ(p[3], 0) << x << "," << y;
            } else {
                EXPECT_EQ(p[0], 255) << x << "," << y;
                EXPECT_EQ(p[1], 0);
                EXPECT_EQ(p[2], 32);
                EXPECT_EQ(p[3], 255);
            }
        }
}

TEST(Icon, AHalfCoveredPixelIsHalfTransparentInTheSquaresColour) {
    // Columns 10..13, rows 0..4 (4 x 6 units); the icon is 2 x 2 with each pixel 3 units: the
    // pixels of the outer column overlap one covered column in three.
    auto f = std::make_unique<Frames>();
    f->palette[3] = 63; // colour 1: red
    for (int y = 0; y < 5; ++y)
        for (int x = 10; x < 14; ++x) {
            f->coverage[static_cast<std::size_t>(y) * kScreenWidth + x] = 1;
            f->frame[static_cast<std::size_t>(y) * kScreenWidth + x] = 1;
        }
    const RgbaImage icon = iconFromFrame(f->frame, f->coverage, f->palette, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint8_t* p = pixelAt(icon, x, y);
            EXPECT_EQ(p[0], 255) << "colour is not darkened by the transparent part";
            EXPECT_NEAR(p[3], 255 * 4.0 / 6, 1.0) << x << "," << y;
        }
}

TEST(Icon, NothingCoveredGivesATransparentIcon) {
    auto f = std::make_unique<Frames>();
    f->frame.fill(5);
    const RgbaImage icon = iconFromFrame(f->frame, f->coverage, f->palette, 16);
    ASSERT_EQ(icon.pixels.size(), 16u * 16 * 4);
    for (std::size_t k = 3; k < icon.pixels.size(); k += 4) EXPECT_EQ(icon.pixels[k], 0);
}

// The RGBA pixels of an 8-bit RGBA PNG; empty when it is not one.
RgbaImage readRgbaPng(const std::string& path) {
    RgbaImage image;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA &&
            png_get_bit_depth(png, info) == 8) {
            image.width = static_cast<int>(png_get_image_width(png, info));
            image.height = static_cast<int>(png_get_image_height(png, info));
            png_bytepp rows = png_get_rows(png, info);
            for (int y = 0; y < image.height; ++y)
                image.pixels.insert(image.pixels.end(), rows[y], rows[y] + 4 * image.width);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return image;
}

TEST(Icon, TheToolWritesTheSquareAtEverySize) {
    const Loaded asset = loadBoth(kAsset);
    ASSERT_EQ(asset.paletteResult, 1);
    ASSERT_EQ(asset.textureResult, 1);
    const std::string dir = tempPath("icons");
    const std::string command =
        std::string("'") + TEXSPIN_MAKE_ICONS + "' '" + kAsset + "' '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const RgbaImage file = readRgbaPng(dir + "/hicolor/" + name + "/apps/texspin.png");
        const RgbaImage made = makeSquareIcon(asset.texture, asset.palette, size);
        ASSERT_EQ(file.width, size);
        ASSERT_EQ(file.height, size);
        EXPECT_EQ(file.pixels, made.pixels);
        // A turned square: the corners are transparent, the middle is opaque, and the square
        // reaches the icon's edges.
        EXPECT_EQ(pixelAt(made, 0, 0)[3], 0);
        EXPECT_EQ(pixelAt(made, size - 1, size - 1)[3], 0);
        EXPECT_EQ(pixelAt(made, size / 2, size / 2)[3], 255);
        int top = 0, bottom = 0;
        for (int x = 0; x < size; ++x) {
            top = std::max<int>(top, pixelAt(made, x, 0)[3]);
            bottom = std::max<int>(bottom, pixelAt(made, x, size - 1)[3]);
        }
        EXPECT_GT(top, 0);
        EXPECT_GT(bottom, 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(Icon, TheToolFailsWithoutATexture) {
    const std::string dir = tempPath("icons-none");
    const std::string command = std::string("'") + TEXSPIN_MAKE_ICONS + "' '" + dir +
                                "/missing.pcx' '" + dir + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    EXPECT_FALSE(std::filesystem::exists(dir));
}

} // namespace
