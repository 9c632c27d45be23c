/*
 * Blanks a whole frame by filling every byte with zero.
 */
#include "frame/back_buffer.h"

void clearBackBuffer(BackBuffer& backBuffer) {
    backBuffer.fill(0);
}
