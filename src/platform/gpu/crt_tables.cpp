/*
 * Turns the CRT model's answers for one picture size into flat arrays, ready to be uploaded as
 * textures. The beam table and the row table share the numbering of beamKey, so both must be made
 * for the same picture height.
 */
#include "platform/gpu/crt_tables.h"

#include <algorithm>

#include "look/crt_model.h"

namespace {

std::vector<int16_t> padded(int entries) {
    // Rounds up, and keeps one row even for no entries: 1024 entries take one row, 1025 take two.
    const int rows = std::max(1, (entries + kCrtTableWide - 1) / kCrtTableWide);
    return std::vector<int16_t>(static_cast<std::size_t>(rows) * kCrtTableWide * 2);
}

int beamKey(int row, int rows) {
    // The shorter bands come first and take rows (rows - 1) / 2 keys: row 1 of a band of 3 is key
    // 3 + 1 = 4.
    return rows * (rows - 1) / 2 + row;
}

} // namespace

std::vector<float> crtBeamTable(int pictureHeight, int& keys) {
    int tallest = 1;
    for (int y = 0; y < pictureHeight; ++y)
        tallest = std::max(tallest, crt::rowAt(y, pictureHeight).rows);
    keys = beamKey(0, tallest + 1);
    std::vector<float> table(static_cast<std::size_t>(keys) * 256);
    for (int rows = 1; rows <= tallest; ++rows)
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < 256; ++c)
                table[static_cast<std::size_t>(beamKey(row, rows)) * 256 +
                      static_cast<std::size_t>(c)] =
                    static_cast<float>(crt::beamLight(c, row, rows));
    return table;
}

std::vector<int16_t> crtColumnTable(int pictureWidth) {
    std::vector<int16_t> table = padded(pictureWidth);
    for (int x = 0; x < pictureWidth; ++x) {
        const crt::Column c = crt::columnAt(x, pictureWidth);
        table[2 * static_cast<std::size_t>(x)] = static_cast<int16_t>(c.first);
        table[2 * static_cast<std::size_t>(x) + 1] = static_cast<int16_t>(c.weight);
    }
    return table;
}

std::vector<int16_t> crtRowTable(int pictureHeight) {
    std::vector<int16_t> table = padded(pictureHeight);
    for (int y = 0; y < pictureHeight; ++y) {
        const crt::Row r = crt::rowAt(y, pictureHeight);
        table[2 * static_cast<std::size_t>(y)] = static_cast<int16_t>(r.source);
        // Keys fit a signed 16-bit number for bands of up to 255 rows, whose last key is 32639.
        table[2 * static_cast<std::size_t>(y) + 1] = static_cast<int16_t>(beamKey(r.row, r.rows));
    }
    return table;
}
