/*
 * Checks the PCX decoding from one line up to whole files, with inputs joined from small pieces: a
 * header, image data, a marker byte and a colour table. The line decoder is tested on a stream,
 * while the texture and palette loaders read files written here, and several tests repeat the
 * decoding from memory and expect the same result. Buffers are mostly filled with a known value
 * first, so that bytes left alone can be told from bytes written. Texture and palette are
 * independent: the texture is decoded from byte 128 on, the palette comes from the last 768 bytes,
 * and one can succeed where the other fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "image/pcx.h"
#include "test_files.h"

namespace {

// The value comes first and the count second, the reverse of the Bytes constructor. Swapped
// arguments would still compile.
Bytes repeat(uint8_t value, std::size_t n) {
    return Bytes(n, value);
}

// A braced part is a list of byte values: {12} is one byte holding 12, not twelve zeros.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

template <typename Buffer> bool allAre(const Buffer& buffer, uint8_t value) {
    return std::all_of(buffer.begin(), buffer.end(), [&](uint8_t v) { return v == value; });
}

// The remainder keeps every value at 191 (0xBF) or below, so no byte is taken for a run header.
Bytes ascending(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 192);
    return b;
}

// A standard header: 128 x 128, 8 bits, one plane, 128 bytes per line.
Bytes header() {
    // The 16-bit fields have their low byte first and their high byte left at 0. Offsets 8 and 10
    // hold the last column and row, so 127 means 128.
    Bytes h(128, 0);
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
    h[8] = 127, h[10] = 127, h[65] = 1, h[66] = 128, h[68] = 1;
    return h;
}

// 768 colour table bytes, beginning with the interesting values.
Bytes colourTable() {
    Bytes t(768);
    // Since 7 is odd, any 256 neighbouring values made here differ from each other, so a table
    // read from a shifted position does not match.
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 7);
    const Bytes first = {0x00, 0x03, 0x04, 0x80, 0xFC, 0xFF};
    std::copy(first.begin(), first.end(), t.begin());
    return t;
}

// The palette as the loader should store it: 8-bit values reduced to 6 bits by dropping the lowest
// two, so 0x03 becomes 0 and 0xFF becomes 63. The table must have at least 768 bytes, as nothing
// checks its size.
Palette shifted(const Bytes& table) {
    Palette p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(table[i] >> 2);
    return p;
}

struct LineCase {
    const char* name;
    Bytes input;
    Bytes line;
    // Input bytes used up by this one line, not counting the header.
    long consumed;
};

TEST(PcxDecodeLine, RunsLiteralsAndConsumedBytes) {
    // A byte from 0xC0 up is a run header with the count in its low six bits: 0xFF is 63 and 0xC2
    // is 2, so six bytes fill 128 texels. The value 200 is itself in that range and needs a run of
    // 1, which makes 129 bytes. In the last case 0xE8 is a run of 40 starting at texel 100: 28 are
    // stored, 12 dropped, and both its bytes count as consumed.
    const LineCase cases[] = {
        {"128 literals", ascending(128), ascending(128), 128},
        {"63 + 63 + 2", {0xFF, 0x05, 0xFF, 0x05, 0xC2, 0x05}, repeat(5, 128), 6},
        {"count 1 of 200", cat({{0xC1, 0xC8}, repeat(1, 127)}), cat({{200}, repeat(1, 127)}), 129},
        {"0xBF is a literal", repeat(0xBF, 128), repeat(191, 128), 128},
        {"0xC0 v stores nothing", cat({{0xC0, 0x07}, repeat(3, 128)}), repeat(3, 128), 130},
        {"run past the line end", cat({repeat(0x22, 100), {0xE8, 0x09}}),
         cat({repeat(0x22, 100), repeat(9, 28)}), 102},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The line after a header, and more data after the line.
        const Bytes input = cat({header(), c.input, repeat(0x11, 200)});
        std::array<uint8_t, 128> line{};
        // The stream begins after the header by itself, while offset() counts from the start of
        // the input, hence the 128 added below.
        PcxStream stream(input);
        decodePcxLine(stream, line);
        EXPECT_EQ(Bytes(line.begin(), line.end()), c.line);
        EXPECT_EQ(stream.offset(), 128 + c.consumed);
    }
}

TEST(PcxTexture, DroppedRunTailsStayInTheirLineAndInsideTheTexture) {
    const Bytes image = cat({
        cat({repeat(0x22, 100), {0xE8, 0x09}}), // run of 40 from 100: 12 texels dropped
        repeat(0x33, 128),                      // starts right after the value byte
    });
    // 125 rows of 63 + 63 + 2 texels, which bring the last row to its place at the end of the
    // texture.
    Bytes middle;
    for (int row = 2; row < 127; ++row)
        middle = cat({middle, {0xFF, 0x44, 0xFF, 0x44, 0xC2, 0x44}});
    const Bytes last = cat({repeat(0x55, 120), {0xFF, 0x66}}); // 63 from 120 on the last row
    const Bytes table = colourTable();
    const std::string path =
        writeFile("rows.pcx", cat({header(), image, middle, last, {12}, table}));

    // The guard bytes lie right behind the texture. The last run has 55 texels too many (63 less
    // the 8 that fit), so if they were written they would land within these 64 bytes.
    struct {
        Texture texture;
        std::array<uint8_t, 64> after;
    } guarded{};
    guarded.after.fill(0xA5);
    ASSERT_EQ(loadPcxTexture(path.c_str(), guarded.texture), 1);

    const Bytes expected = cat({repeat(0x22, 100), repeat(9, 28), repeat(0x33, 128),
                                repeat(0x44, 125 * 128), repeat(0x55, 120), repeat(0x66, 8)});
    EXPECT_EQ(Bytes(guarded.texture.begin(), guarded.texture.end()), expected);
    EXPECT_TRUE(allAre(guarded.after, 0xA5));

    Palette palette{};
    ASSERT_EQ(loadPcxPalette(path.c_str(), palette), 1);
    EXPECT_EQ(palette, shifted(table));
    // Written out as numbers, so the reduction to 6 bits is also checked without shifted(): 0x80
    // gives 32. As int, a mismatch prints as numbers and not as characters.
    EXPECT_EQ(std::vector<int>(palette.begin(), palette.begin() + 6),
              (std::vector<int>{0, 0, 1, 32, 63, 63}));
}

struct EndCase {
    const char* name;
    Bytes file;
    Bytes written;               // texels from the file, from texel 0 on
    std::optional<uint8_t> rest; // what every later texel holds; none: untouched
};

// Once the data end, the last byte of the file fills the remaining texels, whether it was a
// literal, a run's value or a run header without its value. In the first case 0x21 is texel 64 and
// every texel after it. With nothing after the header there is no such byte, and the texture stays
// as it was.
TEST(PcxTexture, ImageDataEndingEarly) {
    // Occurs in none of the files below, so a texel holding it was not written.
    constexpr uint8_t kUntouched = 0x5A;
    const EndCase cases[] = {
        {"ends on a literal", cat({header(), repeat(0x10, 64), {0x21}}), repeat(0x10, 64), 0x21},
        {"ends in a later row", cat({header(), repeat(0x10, 128), repeat(0x20, 5)}),
         repeat(0x10, 128), 0x20},
        {"ends after a run header", cat({header(), repeat(0x10, 10), {0xC5}}), repeat(0x10, 10),
         0xC5},
        {"ends after a whole run", cat({header(), repeat(0x10, 10), {0xC3, 0x44}}),
         cat({repeat(0x10, 10), repeat(0x44, 3)}), 0x44},
        {"ends on a 0xC0 header", cat({header(), repeat(0x10, 10), {0xC0}}), repeat(0x10, 10),
         0xC0},
        {"ends on a 0xC0 value", cat({header(), {0xC3, 0xC0}}), repeat(0xC0, 3), 0xC0},
        {"ends after a count 0 run", cat({header(), repeat(0x10, 10), {0xC0, 0x21}}),
         repeat(0x10, 10), 0x21},
        {"header only", header(), {}, std::nullopt},
        {"half a header", Bytes(50, 0x21), {}, std::nullopt},
        {"empty file", {}, {}, std::nullopt},
    };
    int n = 0;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile("end" + std::to_string(n++) + ".pcx", c.file);
        Texture texture;
        texture.fill(kUntouched);
        // Even the empty file gives 1: the result does not say that any texel was stored.
        EXPECT_EQ(loadPcxTexture(path.c_str(), texture), 1);
        Texture expected;
        expected.fill(c.rest.value_or(kUntouched));
        std::copy(c.written.begin(), c.written.end(), expected.begin());
        EXPECT_EQ(texture, expected);
        // Filled again, so that the texels from the file cannot pass for those decoded from
        // memory.
        texture.fill(kUntouched);
        decodePcxTexture(c.file, texture);
        EXPECT_EQ(texture, expected) << "from memory";
    }
}

TEST(PcxPalette, ColourTableIsAlwaysTheLast768Bytes) {
    const Bytes table = colourTable();
    const Bytes image = repeat(0x10, 128 * 128);
    // Neither the marker nor what precedes the table matters, only its distance from the end.
    // "only the table" is exactly 768 bytes, the shortest file that has a palette.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"standard file", cat({header(), image, {12}, table})},
        {"no marker byte", cat({header(), image, {0x99}, table})},
        {"image data in the way", cat({header(), repeat(0xC3, 1000), table})},
        {"only the table", table},
        {"one byte and the table", cat({{0x7F}, table})},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile("table" + std::to_string(n++) + ".pcx", c.file);
        Palette palette;
        palette.fill(0x2A);
        EXPECT_EQ(loadPcxPalette(path.c_str(), palette), 1);
        EXPECT_EQ(palette, shifted(table));
        palette.fill(0x2A);
        EXPECT_EQ(decodePcxPalette(c.file, palette), 1);
        EXPECT_EQ(palette, shifted(table)) << "from memory";
    }
}

TEST(PcxPalette, FileShorterThanTheTableLeavesThePaletteAlone) {
    // One byte short of a table: 128 + 639 = 767.
    const Bytes file = cat({header(), repeat(0x31, 639)}); // 767 bytes
    const std::string path = writeFile("short.pcx", file);
    Palette palette;
    palette.fill(0x2A);
    EXPECT_EQ(loadPcxPalette(path.c_str(), palette), 0);
    EXPECT_EQ(decodePcxPalette(file, palette), 0);
    EXPECT_TRUE(allAre(palette, 0x2A));
    Texture texture{};
    EXPECT_EQ(loadPcxTexture(path.c_str(), texture), 1); // the texture still decodes
    // The 639 literals do not quite fill five rows. The rest is 0x31 as well because the last byte
    // is repeated.
    EXPECT_TRUE(allAre(texture, 0x31));
}

TEST(PcxTexture, HeaderFieldsAreIgnored) {
    Bytes odd = header();
    odd[0] = 0, odd[1] = 2, odd[2] = 0, odd[3] = 1; // not PCX, uncompressed, 1 bit
    odd[8] = 255, odd[9] = 0, odd[10] = 63;         // 256 x 64
    odd[65] = 3, odd[66] = 0, odd[67] = 1;          // 3 planes of 256 bytes
    Bytes image;
    // Each row is a run of 40 and 88 literals, all holding the row number, which stays below 0xC0
    // and so is a valid literal.
    for (int row = 0; row < 128; ++row)
        image = cat({image,
                     {static_cast<uint8_t>(0xC0 | 40), static_cast<uint8_t>(row)},
                     repeat(static_cast<uint8_t>(row), 88)});
    const Bytes rest = cat({image, {12}, colourTable()});
    const Loaded standard = loadBoth(writeFile("std.pcx", cat({header(), rest})));
    const Loaded other = loadBoth(writeFile("odd.pcx", cat({odd, rest})));
    EXPECT_EQ(other.textureResult, 1);
    EXPECT_EQ(other.paletteResult, 1);
    EXPECT_EQ(other.texture, standard.texture);
    EXPECT_EQ(other.palette, standard.palette);
    // Comparing the two files would not notice an error common to both, so the last texel of each
    // row is checked against its row number.
    for (int row = 0; row < 128; ++row) EXPECT_EQ(other.texture[row * 128 + 127], row);
}

TEST(PcxLoaders, NothingToReadLeavesBothBuffersAlone) {
    // A missing file and a folder. On Linux a folder can be opened for reading although no byte
    // can be read from it, so opening alone must not count as success.
    for (const std::string& path : {tempPath("missing.pcx"), ::testing::TempDir()}) {
        SCOPED_TRACE(path);
        Palette palette;
        palette.fill(0x2A);
        Texture texture;
        texture.fill(0x5A);
        EXPECT_EQ(loadPcxPalette(path.c_str(), palette), 0);
        EXPECT_EQ(loadPcxTexture(path.c_str(), texture), 0);
        EXPECT_TRUE(allAre(palette, 0x2A));
        EXPECT_TRUE(allAre(texture, 0x5A));
    }
}

} // namespace
