// Placeholder until the window backend lands.
#include "platform/sdl/sdl_platform.h"

int runWindowed(const Options&) { return 0; }
