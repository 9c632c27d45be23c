#include "platform/terminal/layout.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/picture_layout.h"

namespace {

// Beyond these the picture stops growing (it stays centred): a terminal that claims to be
// enormous costs no more memory or time than a very large real one.
constexpr int64_t kMaxCellColumns = 1280;
constexpr int64_t kMaxCellRows = 480;
constexpr int64_t kMaxPixelWidth = 1920;
constexpr int64_t kMaxPixelHeight = 1440;
// xterm refuses a sixel image larger than 1000 x 1000 pixels (its default maxGraphicSize).
constexpr int64_t kMaxSixelWidth = 1000;
constexpr int64_t kMaxSixelHeight = 750;
// Cells assumed by the image modes when the terminal does not tell their size (VGA's text
// cell).
constexpr int64_t kDefaultCellWidth = 8;
constexpr int64_t kDefaultCellHeight = 16;
constexpr int64_t kMaxCellPixels = 1000;

} // namespace

TerminalLayout layoutTerminalPicture(TerminalMode mode, const TerminalGeometry& geometry) {
    TerminalLayout layout;
    layout.geometry = geometry;
    const int64_t columns = geometry.columns;
    const int64_t rows = geometry.rows;
    if (columns < kMinTerminalColumns || rows < kMinTerminalRows) {
        layout.tooSmall = true;
        return layout;
    }
    const bool known = geometry.cellWidth > 0 && geometry.cellHeight > 0 &&
                       geometry.cellWidth <= kMaxCellPixels &&
                       geometry.cellHeight <= kMaxCellPixels;
    const bool image = isImageMode(mode);
    const int64_t cw = known ? geometry.cellWidth : image ? kDefaultCellWidth : 1;
    const int64_t ch = known ? geometry.cellHeight : image ? kDefaultCellHeight : 2;

    // The space the picture may take, in pixels (or in half cell widths when the cells are
    // unknown). Sixel keeps the bottom row free: a terminal that moves the cursor below an
    // image reaching the last row would scroll the screen.
    const int64_t usableRows = mode == TerminalMode::sixel ? rows - 1 : rows;
    int64_t areaWidth = columns * cw;
    int64_t areaHeight = usableRows * ch;
    if (!image) {
        areaWidth = std::min(areaWidth, kMaxCellColumns * cw);
        areaHeight = std::min(areaHeight, kMaxCellRows * ch);
    } else if (mode == TerminalMode::sixel) {
        areaWidth = std::min(areaWidth, kMaxSixelWidth);
        areaHeight = std::min(areaHeight, kMaxSixelHeight);
    } else {
        areaWidth = std::min(areaWidth, kMaxPixelWidth);
        areaHeight = std::min(areaHeight, kMaxPixelHeight);
    }
    // The largest 4:3 picture in that space.
    const PictureLayout box =
        letterbox(static_cast<int>(areaWidth), static_cast<int>(areaHeight), 4, 3);
    int64_t width = box.width;
    int64_t height = box.height;

    int64_t cellColumns = 0;
    int64_t cellRows = 0;
    if (mode == TerminalMode::sixel) {
        // Whole sixel bands of six pixel rows, the width kept at 4:3 of that height.
        height = std::max<int64_t>(6, height / 6 * 6);
        width = std::min(areaWidth, (height * 4 + 1) / 3);
        cellColumns = (width + cw - 1) / cw;
        cellRows = (height + ch - 1) / ch;
        layout.pixelWidth = static_cast<int>(width);
        layout.pixelHeight = static_cast<int>(height);
    } else {
        // Whole cells, the nearest to the picture's size.
        cellColumns = std::clamp<int64_t>((width + cw / 2) / cw, 1, columns);
        cellRows = std::clamp<int64_t>((height + ch / 2) / ch, 1, usableRows);
        if (mode == TerminalMode::kitty) {
            // The image is sent at the size of its cells, so the terminal shows it 1:1
            // (scaled down evenly past the largest image).
            int64_t w = cellColumns * cw;
            int64_t h = cellRows * ch;
            if (w > kMaxPixelWidth || h > kMaxPixelHeight) {
                const double scale = std::min(static_cast<double>(kMaxPixelWidth) / w,
                                              static_cast<double>(kMaxPixelHeight) / h);
                w = std::max<int64_t>(1, static_cast<int64_t>(w * scale));
                h = std::max<int64_t>(1, static_cast<int64_t>(h * scale));
            }
            layout.pixelWidth = static_cast<int>(w);
            layout.pixelHeight = static_cast<int>(h);
        }
    }
    cellColumns = std::min(cellColumns, columns);
    cellRows = std::min(cellRows, usableRows);
    layout.columns = static_cast<int>(cellColumns);
    layout.rows = static_cast<int>(cellRows);
    layout.column = static_cast<int>((columns - cellColumns) / 2);
    layout.row = static_cast<int>((usableRows - cellRows) / 2);
    return layout;
}

const char* terminalTooSmallWords(int columns) {
    for (const char* words : {"terminal too small", "too small", "small"})
        if (std::char_traits<char>::length(words) <= static_cast<std::size_t>(columns))
            return words;
    return "!";
}
