#include "app/option_values.h"

#include <charconv>

std::optional<uint64_t> parseWholeNumber(const std::string& text, uint64_t min, uint64_t max) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin == end || *begin < '0' || *begin > '9') return std::nullopt; // no sign, no blank
    uint64_t value = 0;
    const auto [next, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc{} || next != end || value < min || value > max) return std::nullopt;
    return value;
}

std::string wholeNumberNeeds(uint64_t min, uint64_t max) {
    return "a whole number " + std::to_string(min) + ".." + std::to_string(max);
}

std::string badValueMessage(const std::string& name, const std::string& needs,
                            const std::string& got) {
    return name + " needs " + needs + ", got '" + got + "'";
}
