#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A whole number min..max in decimal, without sign, blanks or anything after it.
std::optional<uint64_t> parseWholeNumber(std::string_view text, uint64_t min, uint64_t max);
