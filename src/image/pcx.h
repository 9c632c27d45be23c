#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "frame/buffers.h"

// Reads the 768-byte colour table at the end of the file into palette, each byte shifted
// right by 2 (8-bit to 6-bit). Returns 1 when the file opened and the seek succeeded, else 0
// (palette untouched).
int loadPcxPalette(const char* fileName, Palette& palette);

// Decodes 128 run-length encoded lines of 128 texels from offset 128 into texture.
// Returns 1 when the file opened, else 0 (texture untouched).
int loadPcxTexture(const char* fileName, Texture& texture);

// What passes from one encoded line to the next besides the file position: the last byte
// the file delivered, and whether the image data have run out.
struct PcxDecodeState {
    uint8_t lastByte = 0;
    bool anyByteRead = false;
    bool exhausted = false;
};

// Decodes one run-length encoded line from stream into the 128 texels of line. Texels of a
// run that reach past the line end are dropped. Once the stream delivers nothing, every
// texel not yet written takes state.lastByte; when no byte was ever read, they stay as they are.
void decodePcxLine(std::FILE* stream, std::span<uint8_t, kTextureSize> line, PcxDecodeState& state);
