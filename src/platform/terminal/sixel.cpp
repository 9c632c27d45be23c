#include "platform/terminal/sixel.h"

#include <array>
#include <cstddef>
#include <vector>

#include "frame/colours.h"
#include "platform/terminal/escape_text.h"

namespace {

// The sixel percentage (0..100) for an 8-bit component: the one whose value read back the
// usual way, round(p * 255 / 100), is nearest to it (ties go to the smaller percentage). A
// percentage is a step of 2.55, so a component comes back within 1 of what it was.
int sixelPercent(uint8_t v) {
    int best = 0;
    int bestError = 256;
    for (int p = 0; p <= 100; ++p) {
        const int back = (p * 255 + 50) / 100;
        const int error = back > v ? back - v : v - back;
        if (error < bestError) {
            best = p;
            bestError = error;
        }
    }
    return best;
}

const std::array<uint8_t, 256>& percentTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = static_cast<uint8_t>(sixelPercent(static_cast<uint8_t>(v)));
        return t;
    }();
    return table;
}

// Appends count sixels of one value (the character 63 + bits), with the repeat introducer
// where it is shorter.
void appendRun(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        appendDecimal(out, static_cast<uint32_t>(count));
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

} // namespace

void encodeTerminalSixel(const TerminalLayout& layout, const BackBuffer& frame,
                         const Palette& palette, std::string& out) {
    const int width = layout.pixelWidth;
    const int height = layout.pixelHeight;
    if (width <= 0 || height <= 0) return;
    const std::array<uint8_t, 256>& percent = percentTable();
    // The image reaches down to the end of its last cell row, in the palette's darkest colour
    // below the picture: mlterm erases the cells under an image in its own background (white
    // by default), and what the picture leaves of the last row would show it.
    const int cellHeight = layout.geometry.cellHeight;
    const int total = cellHeight > 0 && cellHeight <= 1000 && layout.rows > 0
                          ? std::max(height, std::min(layout.rows * cellHeight, height + 999))
                          : height;
    int darkest = 0;
    for (int c = 1; c < 256; ++c)
        if (palette[3 * c] + palette[3 * c + 1] + palette[3 * c + 2] <
            palette[3 * darkest] + palette[3 * darkest + 1] + palette[3 * darkest + 2])
            darkest = c;
    static thread_local std::array<uint8_t, kScreenWidth> padLine;
    padLine.fill(static_cast<uint8_t>(darkest));

    // Nearest neighbour: output pixel x shows the frame column its centre falls in.
    static thread_local std::vector<int> sourceColumn;
    sourceColumn.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        sourceColumn[x] =
            static_cast<int>((int64_t{2} * x + 1) * kScreenWidth / (int64_t{2} * width));

    // Per colour, the sixels of the band being built, and where in it the colour appears.
    static thread_local std::vector<uint8_t> bits;
    bits.assign(std::size_t{256} * width, 0);
    std::array<int, 256> first{};
    std::array<int, 256> lastX{};
    std::array<uint8_t, 256> present{};
    std::array<bool, 256> defined{};
    std::array<uint8_t, 256> order{};

    appendCursorTo(out, layout.row, layout.column);
    out += "\x1bP0;1;0q\"1;1;";
    appendDecimal(out, static_cast<uint32_t>(width));
    out += ';';
    appendDecimal(out, static_cast<uint32_t>(total));

    for (int band = 0; band * 6 < total; ++band) {
        std::array<const uint8_t*, 6> lines{};
        const int bandRows = std::min(6, total - band * 6);
        for (int k = 0; k < bandRows; ++k) {
            const int64_t y = band * 6 + k;
            const int sy = static_cast<int>((2 * y + 1) * kScreenHeight / (int64_t{2} * height));
            lines[k] = y < height ? frame.data() + std::size_t{kScreenWidth} * sy : padLine.data();
        }
        int colours = 0;
        for (int x = 0; x < width; ++x) {
            const int sx = sourceColumn[x];
            for (int k = 0; k < bandRows; ++k) {
                const uint8_t c = lines[k][sx];
                if (!present[c]) {
                    present[c] = 1;
                    order[colours++] = c;
                    first[c] = x;
                }
                lastX[c] = x;
                bits[std::size_t{c} * width + x] |= static_cast<uint8_t>(1 << k);
            }
        }
        for (int n = 0; n < colours; ++n) {
            const uint8_t c = order[n];
            if (n > 0) out += '$';
            out += '#';
            appendDecimal(out, c);
            if (!defined[c]) {
                defined[c] = true;
                out += ";2;";
                appendDecimal(out, percent[expand6To8(palette[3 * c] & 63)]);
                out += ';';
                appendDecimal(out, percent[expand6To8(palette[3 * c + 1] & 63)]);
                out += ';';
                appendDecimal(out, percent[expand6To8(palette[3 * c + 2] & 63)]);
                // xterm defines the register but keeps drawing in the one selected before:
                // select it again.
                out += '#';
                appendDecimal(out, c);
            }
            if (first[c] > 0) appendRun(out, '?', first[c]);
            uint8_t* row = bits.data() + std::size_t{c} * width;
            int x = first[c];
            while (x <= lastX[c]) {
                const uint8_t v = row[x];
                int end = x + 1;
                while (end <= lastX[c] && row[end] == v) ++end;
                appendRun(out, static_cast<char>(63 + v), end - x);
                for (int k = x; k < end; ++k) row[k] = 0;
                x = end;
            }
            present[c] = 0;
        }
        if ((band + 1) * 6 < total) out += '-';
    }
    out += "\x1b\\";
}
