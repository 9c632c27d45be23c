#pragma once

#include <cstdint>
#include <limits>

// 32-bit integer arithmetic that wraps around modulo 2^32, as the machine's registers do.
// The scene's values never come near the limits, so these give the plain results there;
// for geometry far outside the scene they keep every operation defined.

inline int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Division truncating toward zero. The one quotient that does not fit, INT32_MIN / -1, wraps
// to INT32_MIN; a zero divisor gives 0. Callers never divide by zero.
inline int32_t wrapDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return wrapSub(0, a);
    return a / b;
}

// Truncation toward zero into 32 bits that saturates instead of overflowing: NaN gives 0,
// values beyond the range give its ends.
inline int32_t saturatingTrunc(double value) {
    if (value != value) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
