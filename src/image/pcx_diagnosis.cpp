/*
 * Gathers four things about a texture file (its size, header, marker byte and image data) and
 * turns each departure from the expected form into a sentence for the user. The file and the
 * in-memory entry points collect them differently, then share diagnoseContents, which judges the
 * header, the image data and the colour table in that order and appends to one list. The image is
 * decoded with the loader's own decodePcxLine, so what is said about where the data end agrees
 * with what the loader makes of them.
 */
#include "image/pcx_diagnosis.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "frame/buffers.h"
#include "image/pcx.h"
#include "image/pcx_format.h"

namespace {

using namespace pcx;

constexpr long kTexels = long{kTextureSize} * kTextureSize;

using Header = std::array<uint8_t, kHeaderSize>;

// Low byte first: 0x7F 0x00 gives 127. The result lies in 0 to 65535, so differences of two words
// fit in int32_t and may be negative.
int32_t word(const Header& header, std::size_t offset) {
    return header[offset] | (header[offset + 1] << 8);
}

std::string hexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned{value});
    return text;
}

std::string plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The header's own problems: not a PCX file, another encoding, depth or size.
void diagnoseHeader(const Header& header, std::vector<std::string>& problems) {
    if (header[kManufacturer] != kZsoft) {
        problems.push_back("it is not a PCX file (its first byte is " +
                           hexByte(header[kManufacturer]) +
                           ", not 0x0A): its bytes are drawn as if it were one");
        // With the wrong first byte the remaining fields carry no meaning, so they are not judged.
        return;
    }
    if (header[kEncoding] != kRunLength)
        problems.push_back("it is not run-length encoded (encoding " +
                           std::to_string(header[kEncoding]) +
                           ", not 1): its pixels are read as runs, so the picture is scrambled");
    const int32_t bits = header[kBitsPerPixel];
    const int32_t planes = header[kPlanes];
    const bool depthRight = bits == 8 && planes == 1;
    if (!depthRight)
        problems.push_back("it is a " + std::to_string(bits * planes) + "-bit picture (" +
                           plural(bits, "bit", "bits") + " in " +
                           plural(planes, "plane", "planes") +
                           "), not 8 bits in one plane: its bytes are read as 256-colour "
                           "pixels, so its colours and shapes come out scrambled");

    // Both ends belong to the picture: 0..127 gives 127 - 0 + 1 = 128. A maximum below its minimum
    // gives zero or less, which is caught below.
    const int32_t width = word(header, kXMax) - word(header, kXMin) + 1;
    const int32_t height = word(header, kYMax) - word(header, kYMin) + 1;
    const int32_t lineBytes = word(header, kBytesPerLine);
    // The row length counts only when the depth is right; at another depth it may differ for that
    // reason alone, and the depth has been reported already.
    const bool rowsRight = !depthRight || lineBytes == kTextureSize;
    if (width == kTextureSize && height == kTextureSize && rowsRight) return;
    const std::string used = "the texture is the first 16384 bytes of its pixels in rows of 128";
    if (width <= 0 || height <= 0) {
        problems.push_back("its header gives no size (x " + std::to_string(word(header, kXMin)) +
                           ".." + std::to_string(word(header, kXMax)) + ", y " +
                           std::to_string(word(header, kYMin)) + ".." +
                           std::to_string(word(header, kYMax)) + "): " + used);
        return;
    }
    std::string problem = "it is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, not 128 x 128: ";
    // With the right size, the return above was missed only because the row length is wrong, so
    // the sentence names that instead of the size.
    if (width == kTextureSize && height == kTextureSize) {
        problem = "its rows are " + std::to_string(lineBytes) + " bytes long, not 128: ";
    }
    if (!depthRight) {
        problem += used;
    } else if (lineBytes == kTextureSize) {
        // Rows of 128 bytes line up with the texture's own, so only the height matters here; in
        // the last case the height is 128 too and the width alone is off.
        if (height > kTextureSize)
            problem += "only its top 128 rows are used";
        else if (height < kTextureSize)
            problem += "its " + std::to_string(height) + " rows fill only the top of the texture";
        else
            problem += "each of its rows is read as 128 bytes, so its right edge is cut or padded";
    } else if (lineBytes == 0) {
        // Handled apart because the next branch divides by lineBytes.
        problem += "its header gives 0 bytes a row; " + used;
    } else {
        // Whole file rows that fit in the texture's 16384 bytes, capped at the picture's height:
        // rows of 256 bytes give 16384 / 256 = 64, or 50 if the picture has only 50.
        const int32_t rows = std::min<int32_t>(height, kTexels / lineBytes);
        problem += "its rows of " + std::to_string(lineBytes) +
                   " bytes are read as rows of 128, so the picture is sheared (the texture "
                   "holds about its top " +
                   plural(rows, "row", "rows") + ")";
    }
    problems.push_back(problem);
}

// Where the image data end, decoded exactly as the loader decodes them: before the texture is
// full, or inside the colour table (which then fills the rest of the texture).
void diagnoseImageData(PcxStream& stream, long size, bool hasColourTable,
                       std::vector<std::string>& problems) {
    // In a file of 1000 bytes the marker is at 1000 - 768 - 1 = 231. Image data may stop right
    // there, with the next offset at 231; an offset of 232 means that the marker itself was taken
    // as image data.
    const long tableStart = size - kColourTableSize - 1; // the marker
    std::array<uint8_t, kTextureSize> line{};
    for (int32_t row = 0; row < kTextureSize; ++row) {
        decodePcxLine(stream, std::span<uint8_t, kTextureSize>(line));
        // Tested before exhaustion, since data that run short meet the marker and the table before
        // the end of the file. row is the index of the line just decoded, hence the number of
        // lines completed before it.
        if (hasColourTable && stream.offset() > tableStart) {
            problems.push_back("its image data end after " + plural(row, "row", "rows") +
                               " of 128: the rest of the texture is made of the colour table's "
                               "bytes");
            return;
        }
        // The stream is exhausted only after a read that found nothing, so data ending exactly
        // with the last line raise no problem.
        if (!stream.exhausted()) continue;
        if (!stream.anyByteRead)
            problems.push_back("it holds no image data after its header: the texture stays "
                               "colour 0");
        else
            problems.push_back("its image data end after " + plural(row, "row", "rows") +
                               " of 128: the rest of the texture repeats their last byte");
        return;
    }
}

// The problems of a file of size bytes, given its header (when it is long enough for one), the
// byte before its last 768 (when there is one, else -1) and its image data.
std::vector<std::string> diagnoseContents(long size, const Header& header, int marker,
                                          PcxStream& imageData) {
    std::vector<std::string> problems;
    // Stops here because header is still all zeros for so short a file, and judging it would add
    // false complaints.
    if (size < static_cast<long>(kHeaderSize)) {
        problems.push_back("it is only " + plural(size, "byte", "bytes") +
                           ", too short for a PCX header: there is no picture and no colour "
                           "table, so the picture is black");
        return problems;
    }
    diagnoseHeader(header, problems);
    const bool hasColourTable = marker == kColourTableMarker;
    diagnoseImageData(imageData, size, hasColourTable, problems);
    // A file of exactly 768 bytes is long enough for the table but has no byte before it, so
    // marker is -1 and the second message applies.
    if (size < kColourTableSize)
        problems.push_back("it is " + plural(size, "byte", "bytes") +
                           ", too short to hold a colour table (the last 768 bytes): the "
                           "colours are missing, so the picture is black");
    else if (!hasColourTable)
        problems.push_back("it has no 256-colour table at its end (no 0x0C byte before the "
                           "last 768): those bytes are taken as the colours, so the colours "
                           "are wrong");
    return problems;
}

} // namespace

// Opens the file by the same route as the loaders and closes it at once; failure stays empty on
// success.
std::string pcxOpenFailure(const char* fileName) {
    std::string failure;
    if (std::FILE* file = openPcxFile(fileName, failure)) std::fclose(file);
    return failure;
}

PcxDiagnosis diagnosePcxFile(const char* fileName) {
    PcxDiagnosis d;
    std::FILE* file = openPcxFile(fileName, d.openFailure);
    struct stat info {};
    // The size is asked of the open file, not of the name, so it belongs to the file that is read
    // below.
    if (file && fstat(fileno(file), &info) != 0) {
        d.openFailure = std::strerror(errno);
        std::fclose(file);
        file = nullptr;
    }
    if (!file) return d;
    d.opened = true;
    const long size = static_cast<long>(info.st_size);
    Header header{};
    // A read that falls short may have filled part of the header; clearing it makes the first byte
    // 0, which is reported as not a PCX file.
    if (size >= static_cast<long>(kHeaderSize) &&
        std::fread(header.data(), header.size(), 1, file) != 1)
        header.fill(0);
    int marker = -1;
    // When fgetc fails it returns EOF, which is negative and so never equals the marker.
    if (size > kColourTableSize && std::fseek(file, size - kColourTableSize - 1, SEEK_SET) == 0)
        marker = std::fgetc(file);
    // Created after the header and marker are read, because the stream moves the shared file
    // position to the image data and reads on from there.
    PcxStream imageData(file);
    d.problems = diagnoseContents(size, header, marker, imageData);
    std::fclose(file);
    return d;
}

PcxDiagnosis diagnosePcxBytes(std::span<const uint8_t> file) {
    PcxDiagnosis d;
    d.opened = true;
    const long size = static_cast<long>(file.size());
    Header header{};
    if (file.size() >= kHeaderSize) std::copy_n(file.begin(), kHeaderSize, header.begin());
    // The size test comes first, which keeps the index from wrapping below zero.
    const int marker = size > kColourTableSize ? file[file.size() - kColourTableSize - 1] : -1;
    PcxStream imageData(file);
    d.problems = diagnoseContents(size, header, marker, imageData);
    return d;
}
