#include "math/angle_tables.h"

#include <bit>
#include <cmath>

namespace {

// The two constants are taken bit for bit: pi is 3.1415926535 (not the double nearest to pi),
// and the factor is 1/18000 rounded toward zero.
const double kPi = std::bit_cast<double>(uint64_t{0x400921FB54411744});
const double kOneEighteenThousandth = std::bit_cast<double>(uint64_t{0x3F0D208A5A912E31});

double entryAngle(int k) {
    const double n = k - kAngleZero;
    return (n * kPi) * kOneEighteenThousandth;
}

bool inTables(int32_t angleIndex) {
    return angleIndex >= -kAngleZero && angleIndex < kAngleEntries - kAngleZero;
}

// Replaces elements (ia, ib) of every row by (c*a - s*b, c*b + s*a). All six new values are
// formed from the old matrix; the products of two floats are exact in double, and each
// result is rounded once to float.
void rotatePairs(const AngleTables& tables, SceneObject& object, int32_t angleIndex, int ia,
                 int ib) {
    if (!inTables(angleIndex)) return;
    const double c = tables.cosineTable[static_cast<std::size_t>(kAngleZero + angleIndex)];
    const double s = tables.sineTable[static_cast<std::size_t>(kAngleZero + angleIndex)];
    const Mat3 old = object.orientation;
    for (int r = 0; r < 3; ++r) {
        const double a = old.at(r, ia);
        const double b = old.at(r, ib);
        object.orientation.at(r, ia) = static_cast<float>(c * a - s * b);
        object.orientation.at(r, ib) = static_cast<float>(c * b + s * a);
    }
}

} // namespace

void buildAngleTables(AngleTables& tables) {
    for (int k = 0; k < kAngleEntries; ++k)
        tables.sineTable[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(entryAngle(k)));
    for (int k = 0; k < kAngleEntries; ++k)
        tables.cosineTable[static_cast<std::size_t>(k)] =
            static_cast<float>(std::cos(entryAngle(k)));
}

void rotateX(const AngleTables& tables, SceneObject& object, int32_t angleIndex) {
    rotatePairs(tables, object, angleIndex, 1, 2);
}

void rotateY(const AngleTables& tables, SceneObject& object, int32_t angleIndex) {
    rotatePairs(tables, object, angleIndex, 2, 0);
}

void rotateZ(const AngleTables& tables, SceneObject& object, int32_t angleIndex) {
    rotatePairs(tables, object, angleIndex, 0, 1);
}
