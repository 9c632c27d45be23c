#include "math/spin_orientation.h"

#include <cstring>

#include "math/scene_object.h"

namespace {

// One step on the pair (a, b) of one row: (c*a - s*b, c*b + s*a), both from the old values,
// the products exact in double and each result rounded once to float.
struct Turn {
    double c, s;
    void operator()(float& a, float& b) const {
        const double da = a, db = b;
        a = static_cast<float>(c * da - s * db);
        b = static_cast<float>(c * db + s * da);
    }
};

constexpr auto kOneEntry = static_cast<std::size_t>(kAngleZero + kOneDegree);

Turn oneDegree(const AngleTables& tables) {
    return Turn{tables.cosineTable[kOneEntry], tables.sineTable[kOneEntry]};
}

} // namespace

void buildSpinTables(SpinTables& spin, const AngleTables& tables) {
    SceneObject o; // the identity
    for (int32_t n = 0; n <= kMaxSpin; ++n) {
        if (n > 0) rotateX(tables, o, kOneDegree);
        const Mat3& m = o.orientation;
        spin.rows12AfterX[static_cast<std::size_t>(n)] = {m.at(1, 0), m.at(1, 1), m.at(1, 2),
                                                          m.at(2, 0), m.at(2, 1), m.at(2, 2)};
    }
    o = SceneObject{};
    for (int32_t n = 0; n <= kMaxSpin; ++n) {
        if (n > 0) rotateY(tables, o, kOneDegree);
        const Mat3& m = o.orientation;
        spin.row0AfterY[static_cast<std::size_t>(n)] = {m.at(0, 0), m.at(0, 1), m.at(0, 2)};
    }
    spin.cosine = tables.cosineTable[kOneEntry];
    spin.sine = tables.sineTable[kOneEntry];
    spin.built = true;
}

bool spinTablesMatch(const SpinTables& spin, const AngleTables& tables) {
    return spin.built && std::memcmp(&spin.cosine, &tables.cosineTable[kOneEntry], 4) == 0 &&
           std::memcmp(&spin.sine, &tables.sineTable[kOneEntry], 4) == 0;
}

void spinOrientation(const SpinTables& spin, const AngleTables& tables, int32_t spinX,
                     int32_t spinY, int32_t spinZ, Mat3& orientation) {
    const Turn turn = oneDegree(tables);
    const auto& r12 = spin.rows12AfterX[static_cast<std::size_t>(spinX)];
    const auto& r0 = spin.row0AfterY[static_cast<std::size_t>(spinY)];
    float a0 = r0[0], a1 = r0[1], a2 = r0[2];
    float b0 = r12[0], b1 = r12[1], b2 = r12[2];
    float c0 = r12[3], c1 = r12[4], c2 = r12[5];

    // Rows 1 and 2 take their y steps (pair: elements 2, 0) while row 0, already past them,
    // takes its z steps (pair: elements 0, 1): three chains side by side.
    int32_t n = 0;
    for (; n < spinY && n < spinZ; ++n) {
        turn(b2, b0);
        turn(c2, c0);
        turn(a0, a1);
    }
    for (; n < spinY; ++n) {
        turn(b2, b0);
        turn(c2, c0);
    }
    for (; n < spinZ; ++n) turn(a0, a1);
    // Then the z steps of rows 1 and 2.
    for (n = 0; n < spinZ; ++n) {
        turn(b0, b1);
        turn(c0, c1);
    }
    orientation.m = {a0, a1, a2, b0, b1, b2, c0, c1, c2};
}
