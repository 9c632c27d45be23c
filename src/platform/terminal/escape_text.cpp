/*
 * Appends numbers and cursor moves as text to a string the caller owns.
 */
#include "platform/terminal/escape_text.h"

#include <array>
#include <cstddef>

void appendDecimal(std::string& out, uint32_t v) {
    // Ten digits hold the largest value, 4294967295; they come out lowest first.
    std::array<char, 10> digits{};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) out += digits[--n];
}

void appendCursorTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendDecimal(out, static_cast<uint32_t>(row + 1));
    out += ';';
    appendDecimal(out, static_cast<uint32_t>(column + 1));
    out += 'H';
}
