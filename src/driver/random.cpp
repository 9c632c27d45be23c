#include "driver/random.h"

void seedRandom(RandomState& random, uint32_t seed) {
    random.x = seed;
}

int32_t drawRandom(RandomState& random) {
    random.x = random.x * 1103515245u + 12345u; // wraps modulo 2^32
    // The low bits of this generator have short periods; the upper half is returned.
    return static_cast<int32_t>((random.x >> 16) & 0x7FFFu);
}
