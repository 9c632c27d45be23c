#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// What --frame and ?frame need.
inline constexpr const char* kAngleTripleNeeds = "three whole numbers 0..360 as X,Y,Z";

// "X,Y,Z", each a whole number 0..360.
std::optional<std::array<int32_t, 3>> parseAngleTriple(std::string_view text);
