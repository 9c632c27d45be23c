/*
 * Walks the text once with a single pointer, number then comma, and returns nothing at the first
 * character that does not fit.
 */
#include "app/angle_triple.h"

#include <charconv>

std::optional<std::array<int32_t, 3>> parseAngleTriple(std::string_view text) {
    std::array<int32_t, 3> angles{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < 3; ++i) {
        if (p == end || *p < '0' || *p > '9') return std::nullopt; // no sign, no blank
        const auto [next, ec] = std::from_chars(p, end, angles[i]);
        // A number too big for int32_t arrives as an error in ec; 361 fails the range.
        if (ec != std::errc{} || angles[i] > 360) return std::nullopt;
        p = next;
        if (i < 2) {
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
    }
    if (p != end) return std::nullopt;
    return angles;
}
