#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/whole_number.h"

// The values options take, and the one wording of every complaint about them, shared by the
// command line (--seed) and the page's URL (?seed).

// "a whole number 1..16": what such an option needs.
std::string wholeNumberNeeds(uint64_t min, uint64_t max);

// "--scale needs a whole number 1..16, got 'abc'": the line (without "texspin: ") for a value
// that does not fit what the option needs.
std::string badValueMessage(const std::string& name, const std::string& needs,
                            const std::string& got);
