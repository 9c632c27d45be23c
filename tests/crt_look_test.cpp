// The CRT look: the processor's fast picture against the pixel-by-pixel reference, the kept
// golden pictures, the beam lines, the bands of a flat field, and the brightness against sharp.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capture/yuv420.h"
#include "driver/single_frame.h"
#include "frame/colours.h"
#include "image/pcx.h"
#include "look/crt_model.h"
#include "look/crt_picture.h"
#include "look/crt_reference.h"
#include "look/crt_shader.h"
#include "platform/cpu_scaler.h"
#include "platform/picture_layout.h"

namespace {

const std::string kAsset = std::string(TEXSPIN_SOURCE_DIR) + "/assets/s_brivel.pcx";
const std::string kGoldenDir = std::string(TEXSPIN_SOURCE_DIR) + "/tests/look/";

// The spin angles of the frames the tests draw: the first frame and three well into the spin.
constexpr int kSpins[][3] = {{0, 0, 0}, {30, 40, 20}, {95, 170, 61}, {251, 33, 300}};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel
    const uint8_t* at(int x, int y) const {
        return rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    }
};

struct Scene {
    Palette palette{};
    Texture texture{};
    uint8_t colours[768]{}; // 8-bit
    Scene() {
        EXPECT_EQ(loadPcxPalette(kAsset.c_str(), palette), 1);
        EXPECT_EQ(loadPcxTexture(kAsset.c_str(), texture), 1);
        for (int k = 0; k < 768; ++k) colours[k] = expand6To8(palette[std::size_t(k)] & 63);
    }
    BackBuffer frame(const int (&spin)[3]) const {
        BackBuffer f{};
        renderSingleFrame(texture, spin[0], spin[1], spin[2], f);
        return f;
    }
    std::vector<uint8_t> sourceRgb(const BackBuffer& f) const {
        std::vector<uint8_t> rgb(f.size() * 3);
        for (std::size_t k = 0; k < f.size(); ++k)
            for (int c = 0; c < 3; ++c) rgb[k * 3 + std::size_t(c)] = colours[3 * f[k] + c];
        return rgb;
    }
};

crt::Rect rectFor(int width, int height) {
    const PictureLayout l = layoutPicture(Scaler::sharp, 240, width, height);
    return {l.x, l.y, l.width, l.height};
}

Picture fromArgb(const std::vector<uint32_t>& argb, int width, int height) {
    Picture p{width, height, std::vector<uint8_t>(argb.size() * 3)};
    for (std::size_t k = 0; k < argb.size(); ++k) {
        p.rgb[k * 3 + 0] = static_cast<uint8_t>(argb[k] >> 16);
        p.rgb[k * 3 + 1] = static_cast<uint8_t>(argb[k] >> 8);
        p.rgb[k * 3 + 2] = static_cast<uint8_t>(argb[k]);
    }
    return p;
}

Picture drawCrt(const uint8_t* frame, const uint8_t* colours, int width, int height,
                crt::Rect rect) {
    auto crt = std::make_unique<CrtPicture>();
    prepareCrtPicture(*crt, width, height, rect, CrtPixelFormat{});
    std::vector<uint32_t> argb(std::size_t(width) * std::size_t(height), 0x12345678u);
    drawCrtPicture(*crt, frame, colours, reinterpret_cast<uint8_t*>(argb.data()),
                   std::ptrdiff_t{width} * 4);
    return fromArgb(argb, width, height);
}

Picture drawSharp(const BackBuffer& frame, const Palette& palette, int width, int height) {
    CpuScaler scaler;
    prepareCpuScaler(scaler, Scaler::sharp, 240, width, height);
    std::vector<uint32_t> argb(std::size_t(width) * std::size_t(height));
    const auto colours = argbColours(palette);
    scalePicture(scaler, frame.data(), colours.data(), 0xFF000000u,
                 reinterpret_cast<uint8_t*>(argb.data()), std::ptrdiff_t{width} * 4);
    return fromArgb(argb, width, height);
}

// The largest difference of a channel between a and b over every rowStep-th row.
int largestDifference(const Picture& a, const Picture& b, int rowStep = 1) {
    int largest = 0;
    for (int y = 0; y < a.height; y += rowStep)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(int{a.at(x, y)[c]} - int{b.at(x, y)[c]}));
    return largest;
}

bool readPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

Picture crop(const Picture& p, int x0, int y0, int width, int height) {
    Picture c{width, height, std::vector<uint8_t>(std::size_t(width) * std::size_t(height) * 3)};
    for (int y = 0; y < height; ++y)
        std::copy(p.at(x0, y0 + y), p.at(x0 + width, y0 + y),
                  c.rgb.begin() + std::ptrdiff_t(y) * width * 3);
    return c;
}

// A frame of one colour everywhere: palette entry 1 as value (6-bit) in every channel.
struct FlatField {
    BackBuffer frame{};
    uint8_t colours[768]{};
    explicit FlatField(int value) {
        frame.fill(1);
        for (int c = 0; c < 3; ++c) colours[3 + c] = expand6To8(uint8_t(value));
    }
};

// The mean of the green channel of each of the picture's rows.
std::vector<double> rowMeans(const Picture& p, crt::Rect rect) {
    std::vector<double> means;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        double sum = 0;
        for (int x = rect.x; x < rect.x + rect.width; ++x) sum += p.at(x, y)[1];
        means.push_back(sum / rect.width);
    }
    return means;
}

struct LookTest : ::testing::Test {
    Scene scene;
};

// Sizes of each variant and of the mask, and of the three screens the look is held to
// (those compared on every fourth row: the reference is slow there).
struct Size {
    int width, height, rowStep;
};
constexpr Size kSizes[] = {{400, 300, 1},   {640, 480, 1},   {800, 600, 1},    {960, 720, 1},
                           {1280, 1024, 1}, {1600, 1200, 1}, {2000, 1500, 1},  {1920, 1080, 2},
                           {2560, 1440, 3}, {3840, 2160, 4}, {1000, 1333, 1}};

TEST_F(LookTest, ProcessorPictureAgreesWithTheReference) {
    for (const Size& size : kSizes) {
        const crt::Rect rect = rectFor(size.width, size.height);
        for (const int k : {1, 3}) {
            const auto& spin = kSpins[k];
            const BackBuffer frame = scene.frame(spin);
            const std::vector<uint8_t> rgb = scene.sourceRgb(frame);
            const Picture fast = drawCrt(frame.data(), scene.colours, size.width, size.height, rect);
            Picture reference{size.width, size.height,
                              std::vector<uint8_t>(std::size_t(size.width) * size.height * 3)};
            crt::drawReference(rgb.data(), size.width, size.height, rect, reference.rgb.data());
            EXPECT_LE(largestDifference(fast, reference, size.rowStep), 1)
                << size.width << " x " << size.height;
        }
    }
}

// A picture placed anywhere in the output, with black around it, and bars of any width.
TEST_F(LookTest, PictureGoesWhereTheRectangleSaysWithBlackAround) {
    const BackBuffer frame = scene.frame(kSpins[0]);
    const std::vector<uint8_t> rgb = scene.sourceRgb(frame);
    for (const crt::Rect rect : {crt::Rect{0, 0, 501, 377}, crt::Rect{37, 11, 333, 250},
                                 crt::Rect{3, 7, 1, 1}, crt::Rect{0, 0, 0, 0}}) {
        const Picture fast = drawCrt(frame.data(), scene.colours, 520, 400, rect);
        Picture reference{520, 400, std::vector<uint8_t>(520 * 400 * 3)};
        crt::drawReference(rgb.data(), 520, 400, rect, reference.rgb.data());
        EXPECT_LE(largestDifference(fast, reference), 1) << rect.x << "," << rect.y;
    }
}

// Drawing only what changed from one frame to the next leaves the very bytes of a whole
// drawing, through the demo's frames, a change of colours and pictures of every variant.
TEST_F(LookTest, ChangesLeaveTheWholeDrawing) {
    for (const auto& [width, height] :
         {std::pair{960, 720}, std::pair{1440, 1080}, std::pair{2000, 1500}, std::pair{500, 280}}) {
        const crt::Rect rect = rectFor(width, height);
        auto kept = std::make_unique<CrtPicture>(), whole = std::make_unique<CrtPicture>();
        prepareCrtPicture(*kept, width, height, rect, CrtPixelFormat{});
        prepareCrtPicture(*whole, width, height, rect, CrtPixelFormat{});
        const std::size_t size = std::size_t(width) * std::size_t(height);
        std::vector<uint32_t> shown(size), expected(size);
        uint8_t colours[768];
        std::copy(std::begin(scene.colours), std::end(scene.colours), colours);
        for (int k = 0; k < 40; ++k) {
            if (k == 25) colours[3 * 200 + 1] ^= 0x55; // new colours: everything again
            const BackBuffer frame = scene.frame({k * 3, k * 5 + 1, k * 2});
            const crt::Rect area = drawCrtPictureChanges(*kept, frame.data(), colours,
                                                         reinterpret_cast<uint8_t*>(shown.data()),
                                                         std::ptrdiff_t{width} * 4);
            drawCrtPicture(*whole, frame.data(), colours,
                           reinterpret_cast<uint8_t*>(expected.data()), std::ptrdiff_t{width} * 4);
            ASSERT_EQ(shown, expected) << width << " x " << height << ", frame " << k;
            if (k > 0 && k != 25) {
                EXPECT_LT(area.width, rect.width) << "frame " << k;
            }
        }
    }
}

// The kept pictures of the look: the variant without lines, one band a row, the 400 lines
// and the mask (crops of the last two at 1:1). TEXSPIN_UPDATE_GOLDENS=1 writes them again.
TEST_F(LookTest, GoldenPictures) {
    struct Golden {
        const char* name;
        int width, height;
        int cropX, cropY, cropWidth, cropHeight;
    };
    const Golden goldens[] = {{"crt-480", 640, 480, 0, 0, 640, 480},
                              {"crt-600-crop", 800, 600, 330, 150, 320, 240},
                              {"crt-1200-crop", 1600, 1200, 700, 300, 320, 240},
                              {"crt-2160-crop", 3840, 2160, 1750, 700, 320, 240}};
    const bool update = std::getenv("TEXSPIN_UPDATE_GOLDENS") != nullptr;
    const BackBuffer frame = scene.frame(kSpins[1]);
    for (const Golden& g : goldens) {
        const Picture whole =
            drawCrt(frame.data(), scene.colours, g.width, g.height, rectFor(g.width, g.height));
        const Picture picture = crop(whole, g.cropX, g.cropY, g.cropWidth, g.cropHeight);
        const std::string path = kGoldenDir + g.name + ".png";
        if (update) {
            ASSERT_TRUE(writePng(path, picture)) << path;
        }
        Picture kept;
        ASSERT_TRUE(readPng(path, kept)) << path;
        ASSERT_EQ(kept.width, picture.width);
        ASSERT_EQ(kept.height, picture.height);
        EXPECT_LE(largestDifference(picture, kept), 2) << g.name;
    }
}

// At 1200 rows and more, every pair of neighbouring beam lines has one dark minimum between
// their centres, for dark, middle and bright greys: the means of the rows fall and then rise.
TEST_F(LookTest, TrueDoubleScanHasAMinimumBetweenEveryPairOfLines) {
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1440},
                                       std::pair{3840, 2160}, std::pair{2000, 1500}}) {
        const crt::Rect rect = rectFor(width, height);
        ASSERT_EQ(crt::linesFor(rect.height), 400);
        for (const int grey : {12, 32, 52}) {
            const FlatField field(grey);
            const std::vector<double> means =
                rowMeans(drawCrt(field.frame.data(), field.colours, width, height, rect), rect);
            std::vector<int> centres;
            for (int j = 0; j < 400; ++j) {
                const int top = j * rect.height / 400, next = (j + 1) * rect.height / 400;
                centres.push_back((top + next - 1) / 2);
            }
            int lines = 0;
            for (std::size_t j = 0; j + 1 < centres.size(); ++j) {
                // Down to the lowest row between the two centres, then up, never the other way.
                const auto from = means.begin() + centres[j], to = means.begin() + centres[j + 1];
                const auto lowest = std::min_element(from, to + 1);
                const bool down = std::is_sorted(from, lowest + 1, std::greater<double>());
                const bool up = std::is_sorted(lowest, to + 1);
                const bool dark = *lowest < *from && *lowest < *to;
                lines += down && up && dark;
            }
            EXPECT_EQ(lines, 399) << width << " x " << height << ", grey " << grey;
        }
    }
}

// Below 1200 rows a flat field has the same brightness in every band (each source row's
// rows), whatever the grey and whatever the size: the variance of the bands' means is that of
// rounding alone. The rows within a band differ (the beam's profile) where there are lines.
TEST_F(LookTest, FlatFieldBelowTheDoubleScanDoesNotBeat) {
    for (const auto& [width, height] : {std::pair{960, 720}, std::pair{1920, 1080},
                                       std::pair{1024, 768}, std::pair{1280, 1024},
                                       std::pair{1366, 768}, std::pair{800, 500}}) {
        const crt::Rect rect = rectFor(width, height);
        ASSERT_LT(rect.height, 1200);
        for (const int grey : {8, 24, 40, 63}) {
            const FlatField field(grey);
            const std::vector<double> means =
                rowMeans(drawCrt(field.frame.data(), field.colours, width, height, rect), rect);
            std::vector<double> bands;
            for (int r = 0; r < 200; ++r) {
                const int top = r * rect.height / 200, next = (r + 1) * rect.height / 200;
                double sum = 0;
                for (int y = top; y < next; ++y) sum += means[std::size_t(y)];
                if (next > top) bands.push_back(sum / (next - top));
            }
            double mean = 0, variance = 0;
            for (const double b : bands) mean += b / double(bands.size());
            for (const double b : bands) variance += (b - mean) * (b - mean) / double(bands.size());
            EXPECT_LT(variance, 0.1) << width << " x " << height << ", grey " << grey;
            EXPECT_NEAR(mean, expand6To8(uint8_t(grey)), 0.06 * expand6To8(uint8_t(grey)) + 0.5)
                << width << " x " << height << ", grey " << grey;
        }
    }
}

// The mean brightness of the demo's frames in the look is within 10 % of sharp's.
TEST_F(LookTest, MeanBrightnessStaysNearSharp) {
    for (const auto& [width, height] : {std::pair{960, 720}, std::pair{1920, 1080},
                                       std::pair{1600, 1200}, std::pair{3840, 2160}}) {
        double crtSum = 0, sharpSum = 0;
        for (const auto& spin : kSpins) {
            const BackBuffer frame = scene.frame(spin);
            const Picture crt =
                drawCrt(frame.data(), scene.colours, width, height, rectFor(width, height));
            const Picture sharp = drawSharp(frame, scene.palette, width, height);
            for (const uint8_t v : crt.rgb) crtSum += v;
            for (const uint8_t v : sharp.rgb) sharpSum += v;
        }
        EXPECT_NEAR(crtSum / sharpSum, 1.0, 0.1) << width << " x " << height;
    }
}

// The shader text holds the model's numbers, in both dialects, once each.
TEST(LookShader, CarriesTheModelsConstants) {
    for (const ShaderDialect dialect : {ShaderDialect::es300, ShaderDialect::core330}) {
        const std::string text = crtFragmentShader(dialect);
        EXPECT_EQ(text.rfind(dialect == ShaderDialect::es300 ? "#version 300 es\n"
                                                             : "#version 330 core\n",
                             0),
                  0u);
        for (const std::string& line :
             {"const int kMaskBright = " + std::to_string(crt::kMaskBright) + ";",
              "const int kRampMin = " + std::to_string(crt::kRampMin) + ";",
              std::string("const float kBeamDark = 0.800000;"), std::string("void main()")})
            EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

} // namespace

namespace {

// A picture in colours converts to the recording's planes as the palette's colours do: a
// frame of stripes of colours, repeated, against the same colours' pixels.
TEST(LookRecording, ColourPixelsConvertAsThePalettesColours) {
    Palette palette{};
    const uint8_t colours[][3] = {{0, 0, 0}, {63, 63, 63}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63},
                                  {20, 40, 60}, {63, 63, 0}, {1, 2, 3}};
    for (std::size_t k = 0; k < std::size(colours); ++k)
        for (int c = 0; c < 3; ++c) palette[3 * k + std::size_t(c)] = colours[k][c];
    BackBuffer frame{};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>((i / kScreenWidth / 5 + i % kScreenWidth / 8) %
                                        std::size(colours));
    std::vector<uint8_t> rgba(std::size_t{kYuvWidth} * kYuvHeight * 4);
    const auto argb = argbColours(palette);
    for (int y = 0; y < kYuvHeight; ++y)
        for (int x = 0; x < kYuvWidth; ++x) {
            const uint32_t colour =
                argb[frame[std::size_t(y / kYuvRepeatY) * kScreenWidth + std::size_t(x / kYuvRepeatX)]];
            uint8_t* px = rgba.data() + (std::size_t(y) * kYuvWidth + std::size_t(x)) * 4;
            px[0] = uint8_t(colour >> 16);
            px[1] = uint8_t(colour >> 8);
            px[2] = uint8_t(colour);
        }
    const int strides[3] = {kYuvWidth, kYuvWidth / 2, kYuvWidth / 2};
    std::vector<uint8_t> a[3], b[3];
    for (int p = 0; p < 3; ++p) {
        const std::size_t size = std::size_t(strides[p]) * (p == 0 ? kYuvHeight : kYuvHeight / 2);
        a[p].resize(size);
        b[p].resize(size);
    }
    uint8_t* const fromPalette[3] = {a[0].data(), a[1].data(), a[2].data()};
    uint8_t* const fromPixels[3] = {b[0].data(), b[1].data(), b[2].data()};
    repeatToYuv420(frame, palette, fromPalette, strides);
    rgbaToYuv420(rgba.data(), fromPixels, strides);
    for (int p = 0; p < 3; ++p) {
        int largest = 0;
        for (std::size_t i = 0; i < a[p].size(); ++i)
            largest = std::max(largest, std::abs(int{a[p][i]} - int{b[p][i]}));
        EXPECT_LE(largest, 1) << "plane " << p;
    }
}

} // namespace
