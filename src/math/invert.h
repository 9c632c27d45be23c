#pragma once

#include "math/mat3.h"

// Inverts a matrix whose third row is (1, 1, 1), the shape of every texture-coordinate
// matrix. The cofactors are formed in full; the determinant is taken in the reduced form that
// holds for that shape only. A zero determinant gives infinities and NaNs, as IEEE division
// does. result must not be source.
void invert3x3(const Mat3& source, Mat3& result);
