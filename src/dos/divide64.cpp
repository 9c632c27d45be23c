// 64-bit division for 32-bit code: the routines GCC calls for it, built on the processor's
// 64 / 32 divide. (The system's libgcc has them too, but its 32-bit build starts every function
// with ENDBR32, an invalid instruction before the Pentium Pro.) Every division here is written
// with 32-bit divides only, so that none of them calls itself.
#include <cstdint>

namespace {

// (high:low) / divisor, when high < divisor: the quotient fits 32 bits.
inline uint32_t divide32(uint32_t high, uint32_t low, uint32_t divisor, uint32_t& remainder) {
    uint32_t quotient;
    asm("divl %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
    return quotient;
}

uint64_t divideUnsigned(uint64_t n, uint64_t d, uint64_t* remainderOut) {
    const auto nHigh = static_cast<uint32_t>(n >> 32), nLow = static_cast<uint32_t>(n);
    const auto dHigh = static_cast<uint32_t>(d >> 32), dLow = static_cast<uint32_t>(d);
    uint64_t quotient;
    if (dHigh == 0) {
        // Schoolbook division by one 32-bit digit: the high word first, then its remainder
        // with the low word. A divisor of 0 faults in the divide, as division by zero does.
        uint32_t r;
        const uint32_t qHigh = nHigh < dLow ? 0 : divide32(0, nHigh, dLow, r);
        const uint32_t rHigh = nHigh < dLow ? nHigh : r;
        const uint32_t qLow = divide32(rHigh, nLow, dLow, r);
        quotient = (uint64_t{qHigh} << 32) | qLow;
    } else {
        // The divisor has 33 bits or more, so the quotient fits 32 bits. Estimate it from the
        // divisor's top 32 bits, normalised, and half the dividend (which keeps the divide
        // from overflowing); the estimate is exact or one too large, then one too small.
        const int shift = __builtin_clz(dHigh);
        const auto top = static_cast<uint32_t>((d << shift) >> 32);
        const uint64_t half = n >> 1;
        uint32_t r;
        const uint32_t estimate =
            divide32(static_cast<uint32_t>(half >> 32), static_cast<uint32_t>(half), top, r);
        uint64_t q = (uint64_t{estimate} << shift) >> 31;
        if (q != 0) --q;
        if (n - q * d >= d) ++q;
        quotient = q;
    }
    if (remainderOut) *remainderOut = n - quotient * d;
    return quotient;
}

uint64_t magnitude(int64_t v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// The quotient truncated toward zero and the remainder with the dividend's sign.
int64_t divideSigned(int64_t n, int64_t d, int64_t* remainderOut) {
    uint64_t r;
    const uint64_t q = divideUnsigned(magnitude(n), magnitude(d), &r);
    if (remainderOut) *remainderOut = n < 0 ? static_cast<int64_t>(0 - r) : static_cast<int64_t>(r);
    return (n < 0) != (d < 0) ? static_cast<int64_t>(0 - q) : static_cast<int64_t>(q);
}

} // namespace

extern "C" {

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder) {
    return divideUnsigned(n, d, remainder);
}
uint64_t __udivdi3(uint64_t n, uint64_t d) {
    return divideUnsigned(n, d, nullptr);
}
uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t r;
    divideUnsigned(n, d, &r);
    return r;
}
int64_t __divmoddi4(int64_t n, int64_t d, int64_t* remainder) {
    return divideSigned(n, d, remainder);
}
int64_t __divdi3(int64_t n, int64_t d) {
    return divideSigned(n, d, nullptr);
}
int64_t __moddi3(int64_t n, int64_t d) {
    int64_t r;
    divideSigned(n, d, &r);
    return r;
}

} // extern "C"
