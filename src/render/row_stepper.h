#pragma once

// The i486 row stepper (src/render/row_stepper_i486.asm): the span filler's stepping loop for
// a row whose values all stay well within 32 bits, as the DOS build runs it.
//
// The row is given with denom made positive (the signs of denom, the nums and their perX all
// turned where denom starts negative, which turns every comparison with them). Nothing wraps
// there, so a counter's test "denom * factor short of num" (up) or "beyond num" (down) is the
// sign of the difference product - num, and the counter keeps only that difference and its
// slope: the product's slope less num's perX. Per pixel denom drops by denomPerX and each
// difference by its slope; a step up adds denom to the difference and denomPerX to the slope
// and moves the texel one texel (u) or one texture row (v) on, a step down the opposite; a
// counter with no room left stays. The row's stop is worked out beforehand: count pixels are
// filled, each with the texel after its steps.

#include <cstddef>
#include <cstdint>

struct SteppedRow {
    uint8_t* pixel;       // the first pixel to fill
    int32_t count;        // pixels to fill, at least 1
    const uint8_t* texel; // the texel at the pixel before the first
    int32_t denom, denomPerX;
    int32_t uDiff, uSlope, uRoom; // room: steps left before the border, 0..127
    int32_t vDiff, vSlope, vRoom;
};

// The field offsets the routines read.
static_assert(offsetof(SteppedRow, count) == 4 && offsetof(SteppedRow, denom) == 12 &&
              offsetof(SteppedRow, uDiff) == 20 && offsetof(SteppedRow, vDiff) == 32 &&
              offsetof(SteppedRow, vRoom) == 40 && sizeof(void*) == 4);

// One routine for each pair of counter modes: down (Down: never due at the border, since num
// stays positive until the stop), up where the counter may come to the border with a step due
// (Up), and up where it never does (UpFree: num <= size * denom all along the row), which
// skips the room's test. Only Up reads the room.
extern "C" {
void texspinStepRowDownDown(const SteppedRow* row);
void texspinStepRowDownUp(const SteppedRow* row);
void texspinStepRowDownUpFree(const SteppedRow* row);
void texspinStepRowUpDown(const SteppedRow* row);
void texspinStepRowUpUp(const SteppedRow* row);
void texspinStepRowUpUpFree(const SteppedRow* row);
void texspinStepRowUpFreeDown(const SteppedRow* row);
void texspinStepRowUpFreeUp(const SteppedRow* row);
void texspinStepRowUpFreeUpFree(const SteppedRow* row);
}
