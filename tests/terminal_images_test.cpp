// The image modes read back by independent decoders: libsixel decodes the sixel stream, zlib
// unpacks the kitty image.
#include <gtest/gtest.h>
#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/colours.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/kitty.h"
#include "terminal_frames.h"

namespace {

// The frame scaled to width x height by nearest neighbour (each pixel takes the frame pixel
// its centre falls in), as palette indices.
std::vector<uint8_t> scaledFrame(const BackBuffer& frame, int width, int height) {
    // The width is widened before the multiplication, so the product is formed in std::size_t and
    // not in int.
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel x has its centre at (x + 0.5) / width of the picture, doubled here to (2x + 1)
            // / (2 * width). At twice kScreenWidth, x = 0, 1 and 2 give 0.25, 0.75 and 1.25, so
            // columns 0, 0 and 1. The largest x stays below kScreenWidth, so no clamp is needed.
            const int sx = static_cast<int>((2.0 * x + 1) * kScreenWidth / (2.0 * width));
            const int sy = static_cast<int>((2.0 * y + 1) * kScreenHeight / (2.0 * height));
            out[static_cast<std::size_t>(y) * width + x] = frame[sy * kScreenWidth + sx];
        }
    return out;
}

// Pixels run row by row from the top as 0xRRGGBB. A failed decode leaves rgb empty.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb; // per pixel
};

// Cuts out the sixel string, from its introducer to its two-byte terminator inclusive, and turns
// libsixel's indexed picture into colours. ASSERT cannot be used in a function that returns a
// value, so a failure is recorded by EXPECT and the result comes back incomplete; the caller's
// size checks then end the test.
Decoded decodeSixel(const std::string& out) {
    Decoded d;
    const std::size_t start = out.find("\x1bP");
    const std::size_t end = out.find("\x1b\\", start);
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    // Going on with npos would make substr throw or the length meaningless.
    if (start == std::string::npos || end == std::string::npos) return d;
    std::string sixel = out.substr(start, end + 2 - start);
    sixel_allocator_t* allocator = nullptr;
    EXPECT_EQ(sixel_allocator_new(&allocator, nullptr, nullptr, nullptr, nullptr), SIXEL_OK);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int colours = 0;
    const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                static_cast<int>(sixel.size()), &pixels, &d.width,
                                                &d.height, &palette, &colours, allocator);
    EXPECT_EQ(status, SIXEL_OK);
    if (status == SIXEL_OK) {
        // libsixel gives one palette index per pixel and three bytes per colour: index 2 is found
        // at bytes 6, 7 and 8.
        for (int i = 0; i < d.width * d.height; ++i) {
            const int k = pixels[i];
            d.rgb.push_back(uint32_t{palette[3 * k]} << 16 | uint32_t{palette[3 * k + 1]} << 8 |
                            palette[3 * k + 2]);
        }
    }
    // Both buffers came from this allocator, so they go back to it before its reference is
    // dropped.
    sixel_allocator_free(allocator, pixels);
    sixel_allocator_free(allocator, palette);
    sixel_allocator_unref(allocator);
    return d;
}

// The largest difference in red, green or blue; bits above the low 24 are ignored. 0x102030
// against 0x0F2233 differs by 1, 2 and 3, so the result is 3.
int worstComponent(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

// Covers known and unknown cell sizes. One encoder takes the first and the last of the 30 frames
// in turn, so the second is also checked against whatever state the first left in it.
TEST(TerminalSixel, LibsixelDecodesTheFrameInThePalettesColours) {
    const SeedFrames seed = seedFrames(7, 30);
    const std::array<uint32_t, 256> argb = argbColours(seed.palette);
    for (const TerminalGeometry& g :
         {TerminalGeometry{64, 25, 10, 20}, TerminalGeometry{100, 50, 7, 15},
          TerminalGeometry{20, 8, 0, 0}, TerminalGeometry{300, 100, 9, 18}}) {
        const TerminalLayout layout = layoutTerminalPicture(TerminalMode::sixel, g);
        SCOPED_TRACE(testing::Message() << layout.pixelWidth << " x " << layout.pixelHeight);
        ASSERT_FALSE(layout.tooSmall);
        TerminalEncoder encoder;
        resetTerminalEncoder(encoder, TerminalMode::sixel, layout);
        for (std::size_t f : {std::size_t{0}, std::size_t{29}}) {
            std::string out;
            encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
            const Decoded d = decodeSixel(out);
            // Fatal, because the loops below use one index for both pictures, which only works
            // when the widths agree.
            ASSERT_EQ(d.width, layout.pixelWidth);
            // Down to the end of the last cell row, black below the picture.
            const int cellRows = g.cellHeight > 0 ? layout.rows * g.cellHeight : 0;
            // With an unknown cell height cellRows is 0 and the picture's own height counts. With
            // known cells the stream can be taller: 36 rows of 17 pixels are 612, for a picture
            // 600 high.
            ASSERT_EQ(d.height, std::max(layout.pixelHeight, cellRows));
            for (std::size_t i = std::size_t{1} * layout.pixelWidth * layout.pixelHeight;
                 i < d.rgb.size(); ++i)
                ASSERT_EQ(d.rgb[i] & 0xFFFFFF, 0u) << i;
            const std::vector<uint8_t> want =
                scaledFrame(seed.frames[f], layout.pixelWidth, layout.pixelHeight);
            int worst = 0;
            std::size_t wrong = 0;
            // Both pictures start at the top left with equal widths, so extra rows at the bottom
            // do not shift the index. The count of wrong pixels serves only the message.
            for (std::size_t i = 0; i < want.size(); ++i) {
                const int e = worstComponent(d.rgb[i], argb[want[i]] & 0xFFFFFF);
                worst = std::max(worst, e);
                wrong += e > 1;
            }
            // A sixel percentage is a step of 2.55 of 8 bits: within 1 is as exact as it gets.
            EXPECT_LE(worst, 1) << "frame " << f << ": " << wrong << " pixels off";
        }
    }
}

// An all-zero frame uses palette entry 0 alone, so that entry's definition in the stream shows how
// one level was converted.
TEST(TerminalSixel, PercentagesComeBackAsCloseAsTheFormatAllows) {
    // Every 6-bit level, as the palette has them: read back the usual way (rounded), each is
    // the nearest of the 101 percentages' values.
    for (int v6 = 0; v6 < 64; ++v6) {
        Palette palette{};
        palette[0] = palette[1] = palette[2] = static_cast<uint8_t>(v6);
        BackBuffer flat{};
        const TerminalLayout layout =
            layoutTerminalPicture(TerminalMode::sixel, TerminalGeometry{20, 8, 0, 0});
        TerminalEncoder encoder;
        resetTerminalEncoder(encoder, TerminalMode::sixel, layout);
        std::string out;
        encodeTerminalFrame(encoder, flat, palette, out);
        // The searched text is five characters long, so the number starts at offset 5 and stoi
        // stops at the next semicolon. Reading one component is enough, as all three are equal.
        const std::size_t at = out.find("#0;2;");
        ASSERT_NE(at, std::string::npos);
        const int p = std::stoi(out.substr(at + 5));
        const int v = expand6To8(static_cast<uint8_t>(v6));
        int best = 255;
        // Compares distances and not percentages, because two can be equally near: 50% reads back
        // as 128 and 51% as 130, so for 129 either is accepted.
        for (int q = 0; q <= 100; ++q) best = std::min(best, std::abs((q * 255 + 50) / 100 - v));
        EXPECT_EQ(std::abs((p * 255 + 50) / 100 - v), best) << "level " << v6 << ": " << p << "%";
    }
}

// The kitty sequences of one frame: the keys of the first, and the payload of all, unpacked.
struct KittyImage {
    // The text between the introducer and the semicolon in the first sequence.
    std::string keys;
    std::vector<uint8_t> rgb;
    std::string after; // what follows the image (the old one's deletion)
};

// Collects six bits per character and emits a byte once eight are there. For "TW", 19 and 22 make
// 1238 in 12 bits; shifted right by 4 that is 77, with 4 bits kept for the next byte. Older bits
// run off the top of acc, which the cast to a byte makes harmless.
std::vector<uint8_t> fromBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        const std::string alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const std::size_t k = alphabet.find(ch);
        // Padding is outside the alphabet, so it ends the text; leftover bits are dropped.
        if (k == std::string::npos) break;
        acc = acc << 6 | static_cast<uint32_t>(k);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// Joins the payloads of all chunks before decoding, as the compressed stream runs across them. If
// a sequence is missing, rgb stays empty and the caller's size check fails.
KittyImage parseKitty(const std::string& out) {
    KittyImage image;
    std::string payload;
    std::size_t at = 0;
    bool more = true;
    while (more) {
        const std::size_t start = out.find("\x1b_G", at);
        EXPECT_NE(start, std::string::npos);
        if (start == std::string::npos) return image;
        const std::size_t semi = out.find(';', start);
        const std::size_t end = out.find("\x1b\\", start);
        const std::string keys = out.substr(start + 3, semi - start - 3);
        if (image.keys.empty()) image.keys = keys;
        const std::string chunk = out.substr(semi + 1, end - semi - 1);
        // The protocol's limit for the payload of one chunk.
        EXPECT_LE(chunk.size(), 4096u);
        payload += chunk;
        // Each chunk says for itself whether another follows; one without m=1 is the last.
        more = keys.find("m=1") != std::string::npos;
        at = end + 2;
    }
    image.after = out.substr(at);
    const std::vector<uint8_t> packed = fromBase64(payload);
    // Room for 67108864 bytes, far above the 921600 of a 640 x 480 picture. uncompress replaces
    // size with the length it really wrote, and the second resize cuts the buffer to that.
    uLongf size = 4u << 24;
    image.rgb.resize(size);
    EXPECT_EQ(uncompress(image.rgb.data(), &size, packed.data(), packed.size()), Z_OK);
    image.rgb.resize(size);
    return image;
}

TEST(TerminalKitty, ZlibUnpacksTheFrameScaledToTheCells) {
    const SeedFrames seed = seedFrames(7, 3);
    const std::array<uint32_t, 256> argb = argbColours(seed.palette);
    const TerminalLayout layout =
        layoutTerminalPicture(TerminalMode::kitty, TerminalGeometry{80, 24, 10, 20});
    TerminalEncoder encoder;
    resetTerminalEncoder(encoder, TerminalMode::kitty, layout);
    std::vector<uint32_t> ids;
    for (std::size_t f = 0; f < 3; ++f) {
        std::string out;
        encodeTerminalFrame(encoder, seed.frames[f], seed.palette, out);
        if (f == 0) {
            // A repaint first deletes whatever images of ours a former run left.
            EXPECT_NE(out.find(kittyDeleteSequence()), std::string::npos);
            // The deletion is itself a kitty sequence, so parseKitty would take it for the image
            // if it stayed in front.
            out = out.substr(out.find(kittyDeleteSequence()) + std::strlen(kittyDeleteSequence()));
        }
        // 64 of 80 columns leave 8 on each side, so the picture starts in column 9 counted from 1.
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(out.rfind("\x1b[1;9H", 0), 0u) << "placed at the layout's first cell";
        const KittyImage image = parseKitty(out);
        // The image is declared as zlib-packed 24-bit RGB, 640 x 480 pixels. The keys checked next
        // fit it to 64 x 24 cells, keep the cursor where it is and silence the terminal's replies,
        // which would otherwise arrive as input.
        EXPECT_NE(image.keys.find("a=T,f=24,o=z,s=640,v=480,"), std::string::npos) << image.keys;
        EXPECT_NE(image.keys.find(",c=64,r=24,C=1,q=2"), std::string::npos) << image.keys;
        const std::size_t i = image.keys.find("i=");
        ids.push_back(static_cast<uint32_t>(std::stoul(image.keys.substr(i + 2))));
        const std::vector<uint8_t> want = scaledFrame(seed.frames[f], 640, 480);
        ASSERT_EQ(image.rgb.size(), want.size() * 3);
        for (std::size_t p = 0; p < want.size(); ++p) {
            const uint32_t c = argb[want[p]];
            const uint32_t got = uint32_t{image.rgb[3 * p]} << 16 |
                                 uint32_t{image.rgb[3 * p + 1]} << 8 | image.rgb[3 * p + 2];
            // Exact, unlike the sixel comparison: the RGB bytes are packed without loss.
            ASSERT_EQ(got, c & 0xFFFFFF) << "pixel " << p;
        }
        // Each new frame deletes the one before it, which the cleanup's sequence covers too.
        if (f > 0) {
            const std::string del = "\x1b_Ga=d,d=I,i=" + std::to_string(ids[f - 1]) + ",q=2\x1b\\";
            EXPECT_EQ(image.after.substr(0, del.size()), del);
            // The cleanup names ids itself, so the encoder may only use ids it lists.
            EXPECT_NE(std::string(kittyDeleteSequence()).find(del), std::string::npos);
            // With the same id twice, deleting the old image would remove the new one.
            EXPECT_NE(ids[f], ids[f - 1]);
        }
    }
}

} // namespace
