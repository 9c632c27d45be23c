// The PCX texture loader: a 128-byte header that is skipped, run-length encoded lines of
// 128 texels from offset 128, and a colour table in the last 768 bytes of the file.
#include "image/pcx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/pcx_format.h"

namespace {

constexpr long kImageDataOffset = long{pcx::kHeaderSize};

std::string openFailureFor(int error) {
    switch (error) {
    case ENOENT:
        return "there is no such file";
    case EACCES:
        return "permission denied";
    case ENOTDIR:
        return "a part of its path is not a folder";
    default:
        return std::strerror(error);
    }
}

std::string notRegular(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a plain file";
    return {};
}

void decodeTexture(PcxStream& stream, Texture& texture) {
    for (std::size_t row = 0; row < kTextureSize; ++row)
        decodePcxLine(stream, std::span<uint8_t, kTextureSize>(texture.data() + row * kTextureSize,
                                                               kTextureSize));
}

} // namespace

std::FILE* openPcxFile(const char* fileName, std::string& failure) {
    // Looked at before it is opened, since opening a device may already do something, and once
    // more after, in case the name was given to something else in between. O_NONBLOCK keeps
    // the open itself from waiting (for a FIFO's writer, a modem's carrier).
    struct stat info {};
    if (stat(fileName, &info) != 0) {
        failure = openFailureFor(errno);
        return nullptr;
    }
    failure = notRegular(info);
    if (!failure.empty()) return nullptr;
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = openFailureFor(errno);
        return nullptr;
    }
    if (fstat(fd, &info) != 0) {
        failure = openFailureFor(errno);
    } else {
        failure = notRegular(info);
    }
    if (failure.empty() && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        failure = openFailureFor(errno);
    std::FILE* file = failure.empty() ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (failure.empty()) failure = openFailureFor(errno);
        close(fd);
    }
    return file;
}

PcxStream::PcxStream(std::span<const uint8_t> bytes) : before(kImageDataOffset) {
    if (bytes.size() > static_cast<std::size_t>(kImageDataOffset)) {
        start = at = bytes.data() + kImageDataOffset;
        end = bytes.data() + bytes.size();
    }
}

PcxStream::PcxStream(std::FILE* source) : file(source), before(kImageDataOffset) {
    // Past the end of a short file the seek still succeeds, and then reads deliver nothing.
    std::fseek(file, kImageDataOffset, SEEK_SET);
}

bool PcxStream::refill() {
    if (done) return false;
    before = offset();
    const std::size_t got = file ? std::fread(block.data(), 1, block.size(), file) : 0;
    start = at = block.data();
    end = block.data() + got;
    done = got == 0;
    return !done;
}

void decodePcxLine(PcxStream& stream, std::span<uint8_t, kTextureSize> line) {
    int i = 0;
    while (i < kTextureSize && stream.read()) {
        const uint8_t b = stream.lastByte;
        if ((b & pcx::kRunMask) == pcx::kRunMask) {
            const int count = b & pcx::kCountMask;
            // A missing value byte leaves lastByte at b: the header stands in for it.
            stream.read();
            const int end = std::min(i + count, kTextureSize); // the rest of the run is dropped
            std::fill(line.begin() + i, line.begin() + end, stream.lastByte);
            i = end;
        } else {
            line[static_cast<std::size_t>(i)] = b;
            ++i;
        }
    }
    // The image data ran out: the decoder would go on taking the last byte again, a literal
    // repeating itself and a run header standing in for its own value. Fill with that byte
    // directly, which also ends a trailing 0xC0, a run of count 0 that would never fill the line.
    if (i < kTextureSize && stream.anyByteRead)
        std::fill(line.begin() + i, line.end(), stream.lastByte);
}

int decodePcxPalette(std::span<const uint8_t> file, Palette& palette) {
    if (file.size() < static_cast<std::size_t>(pcx::kColourTableSize)) return 0;
    const std::span<const uint8_t> table = file.last(pcx::kColourTableSize);
    for (std::size_t k = 0; k < palette.size(); ++k)
        palette[k] = static_cast<uint8_t>(table[k] >> 2); // 8-bit to 6-bit, remainder dropped
    return 1;
}

void decodePcxTexture(std::span<const uint8_t> file, Texture& texture) {
    PcxStream stream(file);
    decodeTexture(stream, texture);
}

int loadPcxPalette(const char* fileName, Palette& palette) {
    std::string failure;
    std::FILE* file = openPcxFile(fileName, failure);
    if (!file) return 0;
    if (std::fseek(file, -pcx::kColourTableSize, SEEK_END) != 0) {
        std::fclose(file);
        return 0;
    }
    // A read that falls short (only possible if the file changes under us) leaves the palette.
    std::array<uint8_t, pcx::kColourTableSize> table{};
    const std::size_t items = std::fread(table.data(), table.size(), 1, file);
    std::fclose(file);
    if (items != 1) return 0;
    return decodePcxPalette(table, palette);
}

int loadPcxTexture(const char* fileName, Texture& texture) {
    std::string failure;
    std::FILE* file = openPcxFile(fileName, failure);
    if (!file) return 0;
    PcxStream stream(file);
    decodeTexture(stream, texture);
    std::fclose(file);
    return 1;
}
