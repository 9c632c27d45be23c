#pragma once

#include <array>

// A 3 x 3 matrix of 32-bit floats, row-major: element (row r, column c) is at 3r + c.
// Matrices act on column vectors.
struct Mat3 {
    std::array<float, 9> m{};

    float& at(int r, int c) { return m[static_cast<std::size_t>(3 * r + c)]; }
    float at(int r, int c) const { return m[static_cast<std::size_t>(3 * r + c)]; }
};

inline constexpr Mat3 kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
