#pragma once

#include <cstdint>

#include "math/mat3.h"
#include "render/int32_wrap.h"
#include "render/render_types.h"

// The integer screen planes of a face: u = uNum / denom and v = vNum / denom at every pixel,
// from the face's view-space vertices (columns of vertexMatrix) and the inverse of its
// texture-coordinate matrix. Also the trend terms whose signs tell whether u and v grow from
// left to right along a row.
TexturePlanes setupTexturePlanes(const Mat3& vertexMatrix, const Mat3& texCoordInverse);

// The value of a screen plane at column x, row y, the row taken at its centre:
// perX * (160 - x) + perY * (100 - y) - (perY >> 1) + base, in wrapping 32-bit arithmetic.
int32_t planeValue(const PlaneCoefs& plane, int32_t x, int32_t y);

// The values carried from row to row: the three planes at column 160 and the two trends.
struct RowValues {
    int32_t uNumRow = 0;
    int32_t vNumRow = 0;
    int32_t denomRow = 0;
    int32_t uTrend = 0;
    int32_t vTrend = 0;
};

// The row values of row y, evaluated directly.
RowValues rowValuesAt(const TexturePlanes& planes, int32_t y);

// Moves the row values one row down; the same as evaluating them at the next row.
inline void advanceRow(RowValues& row, const TexturePlanes& planes) {
    row.uNumRow = wrapSub(row.uNumRow, planes.uNumPlane.perY);
    row.vNumRow = wrapSub(row.vNumRow, planes.vNumPlane.perY);
    row.denomRow = wrapSub(row.denomRow, planes.denomPlane.perY);
    row.uTrend = wrapSub(row.uTrend, planes.uTrendSlope);
    row.vTrend = wrapSub(row.vTrend, planes.vTrendSlope);
}
