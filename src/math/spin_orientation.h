#pragma once

#include <array>
#include <cstdint>

#include "math/angle_tables.h"
#include "math/mat3.h"

// The orientation after spinX, spinY and spinZ one-degree steps from the identity, built as
// rotateX, rotateY and rotateZ would build it, bit for bit, with fewer steps.
//
// Each step rewrites two elements of every row from that row's old values alone, so the three
// rows are independent chains. Row 0 of the identity is untouched by steps about x, so after
// the x and y steps it depends on spinY alone; rows 1 and 2 after the x steps depend on spinX
// alone. Both are kept here for every count 0..360, made once by the steps themselves.
inline constexpr int32_t kMaxSpin = 360;
struct SpinTables {
    bool built = false;
    float cosine = 0, sine = 0; // of the one-degree entry they were made with
    std::array<std::array<float, 6>, kMaxSpin + 1> rows12AfterX{}; // rows 1 and 2, n x-steps
    std::array<std::array<float, 3>, kMaxSpin + 1> row0AfterY{};   // row 0, n y-steps
};

// Fills the tables with the one-degree steps of the angle tables.
void buildSpinTables(SpinTables& spin, const AngleTables& tables);

// Whether the tables were made from these angle tables' one-degree entry.
bool spinTablesMatch(const SpinTables& spin, const AngleTables& tables);

// Writes the orientation of spinX, spinY, spinZ steps from the identity into orientation.
// Every count must lie within 0..360 and the tables must have been built.
void spinOrientation(const SpinTables& spin, const AngleTables& tables, int32_t spinX,
                     int32_t spinY, int32_t spinZ, Mat3& orientation);
