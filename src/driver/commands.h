#pragma once

#include "driver/options.h"

// The program's three ways to run; each returns the process exit status.
int runFrameCommand(const Options& options); // one frame to a PNG file
int runHeadless(const Options& options);     // the frame loop without a window
