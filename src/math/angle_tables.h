#pragma once

#include <array>
#include <cstdint>

#include "math/scene_object.h"

// Sine and cosine at a resolution of 0.01 degree from -20.00 to +19.99 degrees:
// entry k holds the value for (k - 2000) / 100 degrees.
inline constexpr int kAngleEntries = 4000;
inline constexpr int kAngleZero = 2000;    // the entry of 0 degrees
inline constexpr int32_t kOneDegree = 100; // the angle index of +1.00 degree
struct AngleTables {
    std::array<float, kAngleEntries> sineTable{};
    std::array<float, kAngleEntries> cosineTable{};
};

void buildAngleTables(AngleTables& tables);

// Turn the orientation in place by one table angle, given in hundredths of a degree
// (-2000 <= angleIndex < 2000; 100 is +1.00 degree). Each call sets O to O * R^T, where R is
// the right-handed rotation about that axis. An angleIndex outside the tables leaves the
// orientation untouched.
void rotateX(const AngleTables& tables, SceneObject& object, int32_t angleIndex);
void rotateY(const AngleTables& tables, SceneObject& object, int32_t angleIndex);
void rotateZ(const AngleTables& tables, SceneObject& object, int32_t angleIndex);
