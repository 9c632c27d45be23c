#pragma once

// The x87's control word for the program: every exception masked, rounding to nearest, and a
// 53-bit significand, so that each operation rounds as a double does.
inline constexpr unsigned short kX87DoublePrecision = 0x027F;

inline void setX87DoublePrecision() {
    const unsigned short control = kX87DoublePrecision;
    asm volatile("fldcw %0" : : "m"(control));
}
