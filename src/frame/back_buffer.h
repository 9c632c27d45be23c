#pragma once

#include "frame/buffers.h"

// Every pixel of the frame becomes colour index 0.
void clearBackBuffer(BackBuffer& backBuffer);
