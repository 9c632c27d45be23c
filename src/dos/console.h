#pragma once

// Text for the user: a line put together in fixed storage, and written to standard output
// through DOS (the screen, or the file it was redirected to).
#include <cstddef>
#include <cstdint>

struct TextLine {
    static constexpr std::size_t kCapacity = 1024;
    char text[kCapacity];
    std::size_t length = 0;

    TextLine& add(const char* s);              // cut at the capacity
    TextLine& add(const char* s, std::size_t n);
    TextLine& addDecimal(uint32_t value);
    TextLine& addHex(uint32_t value, int digits); // "0x" and that many digits
};

// Writes the bytes to standard output, each "\n" as DOS's "\r\n".
void writeOut(const char* text, std::size_t length);
void writeOut(const char* text);
inline void writeOut(const TextLine& line) {
    writeOut(line.text, line.length);
}
