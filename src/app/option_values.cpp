/*
 * Words the complaints: the range text of wholeNumberNeeds serves as the needs part of
 * badValueMessage.
 */
#include "app/option_values.h"

std::string wholeNumberNeeds(uint64_t min, uint64_t max) {
    return "a whole number " + std::to_string(min) + ".." + std::to_string(max);
}

std::string badValueMessage(const std::string& name, const std::string& needs,
                            const std::string& got) {
    return name + " needs " + needs + ", got '" + got + "'";
}
