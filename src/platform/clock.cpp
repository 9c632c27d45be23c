/*
 * Reduces the system clock's milliseconds modulo 1000 before narrowing, so 16 bits suffice.
 */
#include "platform/clock.h"

#include <chrono>

uint16_t timeOfDayMilliseconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint16_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}
