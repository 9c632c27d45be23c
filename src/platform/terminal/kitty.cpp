/*
 * Turns a frame of palette indices into kitty graphics commands: the frame is scaled to the
 * layout's pixel size as RGB, compressed with zlib, written as base64 and sent in chunks after a
 * cursor move. The id kept in the encoder tells which image is on screen, so the next frame goes
 * out under the other id and the old image is deleted after it. The working buffers live on per
 * thread, so later calls reuse their memory.
 */
#include "platform/terminal/kitty.h"

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "frame/colours.h"
#include "platform/terminal/escape_text.h"

namespace {

// The two image ids the frames take in turn: the new frame is placed before the old one is
// deleted, so the picture never flickers.
constexpr std::array<uint32_t, 2> kImageIds = {0x7e570001u, 0x7e570002u};
// The leave: an upload cut off is ended first (its last chunk, empty), since kitty would
// otherwise take the next graphics command, the next run's query, as its next chunk.
constexpr char kDeleteBoth[] = "\x1b_Gm=0,q=2;\x1b\\"
                               "\x1b_Ga=d,d=I,i=2119630849,q=2\x1b\\"
                               "\x1b_Ga=d,d=I,i=2119630850,q=2\x1b\\";
constexpr std::size_t kChunk = 4096; // base64 characters per escape sequence

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendBase64(std::string& out, const uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += kBase64[v >> 6 & 63];
        out += kBase64[v & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=": 0x4d alone makes v
    // 0x4d0000, hence "TQ==".
    if (i < size) {
        const uint32_t v =
            uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += i + 1 < size ? kBase64[v >> 6 & 63] : '=';
        out += '=';
    }
}

} // namespace

const char* kittyDeleteSequence() {
    // kDeleteBoth spells the ids in decimal; the build stops if the two drift apart.
    static_assert(kImageIds[0] == 2119630849u && kImageIds[1] == 2119630850u);
    return kDeleteBoth;
}

void encodeTerminalKitty(TerminalEncoder& encoder, const BackBuffer& frame, const Palette& palette,
                         std::string& out) {
    const TerminalLayout& layout = encoder.layout;
    const int width = layout.pixelWidth;
    const int height = layout.pixelHeight;
    if (width <= 0 || height <= 0) return;
    // With both images deleted there is none to replace, so id 0 also skips the delete after the
    // upload.
    if (encoder.repaint) {
        out += kDeleteBoth;
        encoder.kittyImage = 0;
    }

    // The frame scaled to the image's size (nearest neighbour), 3 bytes a pixel.
    const std::array<uint32_t, 256> argb = argbColours(palette);
    static thread_local std::vector<uint8_t> rgb;
    static thread_local std::vector<int> sourceColumn;
    rgb.resize(std::size_t{3} * width * height);
    sourceColumn.resize(static_cast<std::size_t>(width));
    // Takes the source pixel under each output pixel's centre: at twice kScreenWidth, x = 3 gives
    // 7 / 4 = 1. As 2x + 1 stays below 2 * width, the result stays below kScreenWidth.
    for (int x = 0; x < width; ++x)
        sourceColumn[x] =
            static_cast<int>((int64_t{2} * x + 1) * kScreenWidth / (int64_t{2} * width));
    const std::size_t stride = std::size_t{3} * width;
    int previous = -1;
    for (int y = 0; y < height; ++y) {
        const int sy =
            static_cast<int>((int64_t{2} * y + 1) * kScreenHeight / (int64_t{2} * height));
        uint8_t* row = rgb.data() + stride * y;
        // Scaled up, several rows share one source row, so the finished row above is copied.
        // Starting previous at -1 keeps row 0 from reading before the buffer.
        if (sy == previous) {
            std::memcpy(row, row - stride, stride);
            continue;
        }
        previous = sy;
        const uint8_t* line = frame.data() + std::size_t{kScreenWidth} * sy;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = argb[line[sourceColumn[x]]];
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
    }

    static thread_local std::vector<uint8_t> packed;
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    packed.resize(packedSize);
    // Level 1 favours speed over size. packedSize goes in as the buffer's capacity and comes back
    // as the length used, which is what gets encoded.
    if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 1) !=
        Z_OK)
        return;
    static thread_local std::string text;
    text.clear();
    appendBase64(text, packed.data(), packedSize);

    const uint32_t id = encoder.kittyImage == kImageIds[0] ? kImageIds[1] : kImageIds[0];
    appendCursorTo(out, layout.row, layout.column);
    // 10000 characters go out as 4096, 4096 and 1808, with m=1, 1 and 0. Cuts fall between whole
    // base64 groups, since 4096 is a multiple of 4.
    for (std::size_t at = 0; at < text.size() || at == 0; at += kChunk) {
        const bool more = at + kChunk < text.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=24,o=z,s=";
            appendDecimal(out, static_cast<uint32_t>(width));
            out += ",v=";
            appendDecimal(out, static_cast<uint32_t>(height));
            out += ",i=";
            appendDecimal(out, id);
            out += ",c=";
            appendDecimal(out, static_cast<uint32_t>(layout.columns));
            out += ",r=";
            appendDecimal(out, static_cast<uint32_t>(layout.rows));
            // C=1 leaves the cursor where it is; q=2 silences replies, which would arrive among
            // the keys.
            out += ",C=1,q=2,";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(text, at, std::min(kChunk, text.size() - at));
        out += "\x1b\\";
    }
    if (encoder.kittyImage != 0) {
        out += "\x1b_Ga=d,d=I,i=";
        appendDecimal(out, encoder.kittyImage);
        out += ",q=2\x1b\\";
    }
    encoder.kittyImage = id;
}
