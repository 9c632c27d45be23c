#pragma once

#include <cstdint>

#include "support/seed_frames.h"

// The frames the demo presents for a seed, with the committed texture and its palette.
inline SeedFrames seedFrames(uint32_t seed, int count) {
    return seedFrames(seed, count, TEXSPIN_SOURCE_DIR "/assets/s_brivel.pcx");
}
