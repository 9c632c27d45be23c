/*
 * Reads decimal text strictly: digits from the first character to the last, with a value in the
 * range, or no value at all.
 */
#include "app/whole_number.h"

#include <charconv>

std::optional<uint64_t> parseWholeNumber(std::string_view text, uint64_t min, uint64_t max) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin == end || *begin < '0' || *begin > '9') return std::nullopt; // no sign, no blank
    uint64_t value = 0;
    const auto [next, ec] = std::from_chars(begin, end, value);
    // A number too large for 64 bits sets ec, and "12x" stops at the x, which leaves next short of
    // end.
    if (ec != std::errc{} || next != end || value < min || value > max) return std::nullopt;
    return value;
}
