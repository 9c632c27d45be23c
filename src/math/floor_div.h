#pragma once

// floor(a / b) for b > 0, in any signed integer type: C++ division rounds towards zero, so a
// negative quotient that is not whole is one too large.
template <typename Int> constexpr Int floorDiv(Int a, Int b) {
    const Int q = a / b;
    return q * b > a ? q - 1 : q;
}
