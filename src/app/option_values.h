#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The values options take, and the one wording of every complaint about them, shared by the
// command line (--seed) and the page's URL (?seed).

// A whole number min..max in decimal, without sign, blanks or anything after it.
std::optional<uint64_t> parseWholeNumber(const std::string& text, uint64_t min, uint64_t max);

// "a whole number 1..16": what such an option needs.
std::string wholeNumberNeeds(uint64_t min, uint64_t max);

// "--scale needs a whole number 1..16, got 'abc'": the line (without "texspin: ") for a value
// that does not fit what the option needs.
std::string badValueMessage(const std::string& name, const std::string& needs,
                            const std::string& got);
