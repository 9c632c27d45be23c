#pragma once

#include <cstdint>

// The pseudo-random generator of the spin speeds: the classic linear congruential generator
//   x = x * 1103515245 + 12345   (unsigned 32-bit, wrapping)
// of which each draw returns bits 16..30, a value 0..32767. Seeding sets x.
struct RandomState {
    uint32_t x = 1;
};

void seedRandom(RandomState& random, uint32_t seed);

// The next value, 0..32767.
int32_t drawRandom(RandomState& random);
