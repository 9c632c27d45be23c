// Perspective texture set-up: the face's plane as integer screen planes.
#include "render/planes.h"

#include <array>
#include <limits>

#include "render/int32_wrap.h"

namespace {

constexpr double kPlaneScale = 256.0;
constexpr double kProjDist = 200.0; // projDist as a float

// Rounds to the nearest float. Beyond the float range this is the infinity that rounding
// gives, spelled out because a plain conversion out of range is not defined.
float roundToFloat(double value) {
    constexpr double kOverflow = 340282356779733661637539395458142568448.0; // 2^128 - 2^103
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

PlaneCoefs scalePlane(double columnTerm, double rowTerm, double constantTerm) {
    // Each value is truncated toward zero; the product with projDist is formed first.
    return PlaneCoefs{saturatingTrunc(columnTerm * kPlaneScale),
                      saturatingTrunc(rowTerm * kPlaneScale),
                      saturatingTrunc((constantTerm * kProjDist) * kPlaneScale)};
}

// (Xw >> 4) * (Ya >> 8) - (Xa >> 8) * (Yw >> 4): the sign of the derivative along a row of
// the ratio a / w, divided by 4096 so that the products stay within 32 bits.
int32_t trend(int32_t xw, int32_t ya, int32_t xa, int32_t yw) {
    return wrapSub(wrapMul(xw >> 4, ya >> 8), wrapMul(xa >> 8, yw >> 4));
}

} // namespace

TexturePlanes setupTexturePlanes(const Mat3& vertexMatrix, const Mat3& texCoordInverse) {
    // texToView = V * T: columns 0 and 1 rounded to floats, column 2 kept in double.
    std::array<std::array<double, 3>, 3> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double e = (double{vertexMatrix.at(r, 0)} * texCoordInverse.at(0, c) +
                              double{vertexMatrix.at(r, 1)} * texCoordInverse.at(1, c)) +
                             double{vertexMatrix.at(r, 2)} * texCoordInverse.at(2, c);
            m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                c < 2 ? double{roundToFloat(e)} : e;
        }
    const double m00 = m[0][0], m01 = m[0][1], m02 = m[0][2];
    const double m10 = m[1][0], m11 = m[1][1], m12 = m[1][2];
    const double m20 = m[2][0], m21 = m[2][1], m22 = m[2][2];

    // Rows of the adjugate: the column, row and constant terms of u, v and the denominator.
    TexturePlanes p;
    p.uNumPlane = scalePlane(m11 * m22 - m21 * m12, m21 * m02 - m01 * m22, m01 * m12 - m11 * m02);
    p.vNumPlane = scalePlane(m20 * m12 - m10 * m22, m22 * m00 - m20 * m02, m02 * m10 - m12 * m00);
    p.denomPlane = scalePlane(m10 * m21 - m20 * m11, m20 * m01 - m21 * m00, m11 * m00 - m01 * m10);

    const PlaneCoefs& u = p.uNumPlane;
    const PlaneCoefs& v = p.vNumPlane;
    const PlaneCoefs& w = p.denomPlane;
    p.uTrendSlope = trend(w.perX, u.perY, u.perX, w.perY);
    p.uTrendBase = trend(w.perX, u.base, u.perX, w.base);
    p.vTrendSlope = trend(w.perX, v.perY, v.perX, w.perY);
    p.vTrendBase = trend(w.perX, v.base, v.perX, w.base);
    return p;
}

int32_t planeValue(const PlaneCoefs& plane, int32_t x, int32_t y) {
    return wrapAdd(
        wrapAdd(wrapMul(plane.perX, wrapSub(160, x)), wrapMul(plane.perY, wrapSub(100, y))),
        wrapSub(plane.base, plane.perY >> 1));
}

RowValues rowValuesAt(const TexturePlanes& planes, int32_t y) {
    const int32_t rows = wrapSub(100, y);
    RowValues r;
    r.uNumRow = planeValue(planes.uNumPlane, 160, y);
    r.vNumRow = planeValue(planes.vNumPlane, 160, y);
    r.denomRow = planeValue(planes.denomPlane, 160, y);
    r.uTrend = wrapAdd(wrapMul(planes.uTrendSlope, rows), planes.uTrendBase);
    r.vTrend = wrapAdd(wrapMul(planes.vTrendSlope, rows), planes.vTrendBase);
    return r;
}
