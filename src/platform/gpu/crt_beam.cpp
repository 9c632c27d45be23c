/*
 * Tabulates the CRT look's beam light for one picture height, so that a shader can look it up by
 * channel value and by row within a band.
 */
#include "platform/gpu/crt_beam.h"

#include <algorithm>

#include "look/crt_model.h"

std::vector<float> crtBeamTable(int pictureHeight, int& keys) {
    int tallest = 1;
    for (int y = 0; y < pictureHeight; ++y)
        tallest = std::max(tallest, crt::rowAt(y, pictureHeight).rows);
    // 1 + 2 + ... + tallest rows: a tallest band of 3 gives 6.
    keys = tallest * (tallest + 1) / 2;
    std::vector<float> table(static_cast<std::size_t>(keys) * 256);
    for (int rows = 1; rows <= tallest; ++rows)
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < 256; ++c)
                table[static_cast<std::size_t>(rows * (rows - 1) / 2 + row) * 256 +
                      static_cast<std::size_t>(c)] =
                    static_cast<float>(crt::beamLight(c, row, rows));
    return table;
}
