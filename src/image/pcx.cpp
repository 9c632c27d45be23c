// The PCX texture loader: a 128-byte header that is skipped, run-length encoded lines of
// 128 texels from offset 128, and a colour table in the last 768 bytes of the file.
#include "image/pcx.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>

#include "image/pcx_format.h"

namespace {

// Opens fileName for reading, bytes as stored. Anything but a regular file (a directory
// opens on some systems, and then every read fails) counts as not opened.
std::FILE* openPcx(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return nullptr;
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Reads one byte into state.lastByte. Returns false, leaving lastByte as it was, once the
// stream has delivered nothing; from then on it no longer reads.
bool readPcxByte(std::FILE* stream, PcxDecodeState& state) {
    if (state.exhausted) return false;
    uint8_t byte = 0;
    if (std::fread(&byte, 1, 1, stream) != 1) {
        state.exhausted = true;
        return false;
    }
    state.lastByte = byte;
    state.anyByteRead = true;
    return true;
}

} // namespace

void decodePcxLine(std::FILE* stream, std::span<uint8_t, kTextureSize> line,
                   PcxDecodeState& state) {
    int i = 0;
    while (i < kTextureSize && readPcxByte(stream, state)) {
        const uint8_t b = state.lastByte;
        if ((b & pcx::kRunMask) == pcx::kRunMask) {
            const int count = b & pcx::kCountMask;
            // A missing value byte leaves lastByte at b: the header stands in for it.
            readPcxByte(stream, state);
            const int end = std::min(i + count, kTextureSize); // the rest of the run is dropped
            std::fill(line.begin() + i, line.begin() + end, state.lastByte);
            i = end;
        } else {
            line[static_cast<std::size_t>(i)] = b;
            ++i;
        }
    }
    // The image data ran out: the decoder would go on taking the last byte again, a literal
    // repeating itself and a run header standing in for its own value. Fill with that byte
    // directly, which also ends a trailing 0xC0, a run of count 0 that would never fill the line.
    if (i < kTextureSize && state.anyByteRead)
        std::fill(line.begin() + i, line.end(), state.lastByte);
}

int loadPcxPalette(const char* fileName, Palette& palette) {
    std::FILE* file = openPcx(fileName);
    if (!file) return 0;
    if (std::fseek(file, -pcx::kColourTableSize, SEEK_END) != 0) {
        std::fclose(file);
        return 0;
    }
    // A read that falls short (only possible if the file changes under us) leaves the palette.
    Palette table{};
    const std::size_t items = std::fread(table.data(), table.size(), 1, file);
    std::fclose(file);
    if (items != 1) return 0;
    for (std::size_t k = 0; k < table.size(); ++k)
        palette[k] = static_cast<uint8_t>(table[k] >> 2); // 8-bit to 6-bit, remainder dropped
    return 1;
}

int loadPcxTexture(const char* fileName, Texture& texture) {
    std::FILE* file = openPcx(fileName);
    if (!file) return 0;
    // Past the end of a short file the seek still succeeds, and then reads deliver nothing.
    std::fseek(file, long{pcx::kHeaderSize}, SEEK_SET);
    PcxDecodeState state;
    for (std::size_t row = 0; row < kTextureSize; ++row) {
        const std::span<uint8_t, kTextureSize> line(texture.data() + row * kTextureSize,
                                                    kTextureSize);
        decodePcxLine(file, line, state);
    }
    std::fclose(file);
    return 1;
}
