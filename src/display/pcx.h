#pragma once

#include <cstdint>
#include <cstdio>

#include "display/buffers.h"

// Reads the 768-byte colour table at the end of the file into palette, each byte shifted
// right by 2 (8-bit to 6-bit). Returns 1 when the file opened and the seek succeeded, else 0
// (palette untouched).
int loadPcxPalette(const char* fileName, Palette& palette);

// Decodes 128 run-length encoded lines of 128 texels from offset 128 into texture.
// Returns 1 when the file opened, else 0 (texture untouched).
int loadPcxTexture(const char* fileName, Texture& texture);
