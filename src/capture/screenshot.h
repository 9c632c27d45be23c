#pragma once

#include <cstdint>
#include <string>

#include "frame/buffers.h"
#include "look/look.h"

// Saves the frame on screen twice, under the next free capture number in dir (created when
// missing): texspinNNNN.png, the picture as it looked, 1600 x 1200 (4:3 with square pixels):
// sharp, indexed with every pixel repeated 5 across and 6 down; crt, the CRT look in RGBA; and texspinNNNN-raw.png, the exact
// 320 x 200 frame, with its 5:6 pixel shape in pHYs and the program, version and frame number
// in tEXt. Returns the path of the first; empty, with the reason in error, when either cannot
// be written (neither is left behind then).
std::string saveScreenshot(const std::string& dir, const BackBuffer& frame, const Palette& palette,
                           uint64_t frameNumber, std::string& error, Look look = Look::sharp);
