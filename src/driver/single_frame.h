#pragma once

#include <cstdint>

#include "frame/buffers.h"

// Draws one frame of the scene at the spin angles (whole degrees) into frame, as the frame
// loop would: tables, scene and renderer state fresh, the frame cleared first.
void renderSingleFrame(const Texture& texture, int32_t spinX, int32_t spinY, int32_t spinZ,
                       BackBuffer& frame);
