#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// "X,Y,Z", each a whole number 0..360.
std::optional<std::array<int32_t, 3>> parseAngleTriple(const std::string& text);
