#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "frame/buffers.h"

// Reads the 768-byte colour table at the end of the file into palette, each byte shifted
// right by 2 (8-bit to 6-bit). Returns 1 when the file opened and the seek succeeded, else 0
// (palette untouched).
int loadPcxPalette(const char* fileName, Palette& palette);

// Decodes 128 run-length encoded lines of 128 texels from offset 128 into texture.
// Returns 1 when the file opened, else 0 (texture untouched).
int loadPcxTexture(const char* fileName, Texture& texture);

// The same two on a whole file's bytes in memory, with the same results: the palette is taken
// when there are at least 768 bytes; the texture is always decoded.
int decodePcxPalette(std::span<const uint8_t> file, Palette& palette);
void decodePcxTexture(std::span<const uint8_t> file, Texture& texture);

// Opens fileName for reading without ever waiting on it: anything but a regular file (a FIFO
// nobody writes to, a terminal, a device, a folder) is refused before it is read. Returns
// nullptr and says why in failure ("there is no such file", "it is not a plain file") when
// it cannot be read as a texture.
std::FILE* openPcxFile(const char* fileName, std::string& failure);

// The encoded bytes as the decoder reads them, one at a time, and what passes from one line to
// the next: the last byte delivered, and whether the image data have run out. The image data of
// a whole file in memory, or of an open file (read from offset 128 in blocks); it points into
// itself, so it is neither copied nor moved.
class PcxStream {
public:
    explicit PcxStream(std::span<const uint8_t> bytes);
    explicit PcxStream(std::FILE* source);
    PcxStream(const PcxStream&) = delete;
    PcxStream& operator=(const PcxStream&) = delete;

    // Delivers the next byte into lastByte; false (lastByte as it was) once there is none, and
    // from then on without reading.
    bool read() {
        if (at == end && !refill()) return false;
        lastByte = *at++;
        anyByteRead = true;
        return true;
    }
    long offset() const { return before + (at - start); } // of the next byte in the file
    bool exhausted() const { return done; }

    uint8_t lastByte = 0;
    bool anyByteRead = false;

private:
    bool refill();

    std::FILE* file = nullptr;
    std::array<uint8_t, 4096> block{};
    const uint8_t* start = nullptr; // the bytes at hand: in the file's memory, or in block
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
    long before = 0; // the file offset of start
    bool done = false;
};

// Decodes one run-length encoded line from stream into the 128 texels of line. Texels of a
// run that reach past the line end are dropped. Once the stream delivers nothing, every
// texel not yet written takes lastByte; when no byte was ever read, they stay as they are.
void decodePcxLine(PcxStream& stream, std::span<uint8_t, kTextureSize> line);
