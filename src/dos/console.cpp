/*
 * Builds text in a fixed buffer and sends it to DOS without allocating. Text passes through
 * writeOut, which splits it at line ends, and then writeRaw, which hands DOS one piece at a time.
 */
#include "dos/console.h"

#include <cstring>

#include "dos/real_mode.h"

TextLine& TextLine::add(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && length < kCapacity; ++i) text[length++] = s[i];
    return *this;
}

TextLine& TextLine::add(const char* s) {
    return add(s, std::strlen(s));
}

TextLine& TextLine::addDecimal(uint32_t value) {
    // Ten digits hold the largest value, 4294967295. They come out lowest first and are added in
    // reverse.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) add(&digits[--n], 1);
    return *this;
}

TextLine& TextLine::addHex(uint32_t value, int digits) {
    add("0x");
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        add(&"0123456789ABCDEF"[(value >> shift) & 0xF], 1);
    return *this;
}

namespace {

void writeRaw(const char* text, std::size_t length) {
    // An empty piece makes no call: DOS takes a write of 0 bytes as an order to cut the file
    // there. Longer text goes in pieces that fit one segment, so 40000 bytes become 16384, 16384
    // and 7232.
    while (length > 0) {
        const std::size_t n = length > 0x4000 ? 0x4000 : length;
        RealModeRegisters r;
        r.eax = 0x4000; // write to a handle
        r.ebx = 1;      // standard output
        r.ecx = n;
        r.ds = realSegment(text);
        r.edx = realOffset(text);
        dosCall(r);
        text += n;
        length -= n;
    }
}

} // namespace

void writeOut(const char* text, std::size_t length) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        writeRaw(text + start, i - start);
        writeRaw("\r\n", 2);
        start = i + 1;
    }
    writeRaw(text + start, length - start);
}

void writeOut(const char* text) {
    writeOut(text, std::strlen(text));
}
