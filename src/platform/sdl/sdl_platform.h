#pragma once

#include "driver/options.h"

// Runs the demo in an SDL2 window; returns the process exit status.
int runWindowed(const Options& options);
