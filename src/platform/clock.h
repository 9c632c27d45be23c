#pragma once

#include <cstdint>

// The millisecond part of the current time of day, 0..999.
uint16_t timeOfDayMilliseconds();
