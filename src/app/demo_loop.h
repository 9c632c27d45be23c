#pragma once

#include <cstdint>
#include <iosfwd>

#include "app/options.h"
#include "driver/frame_loop.h"
#include "platform/platform.h"

// The demo's loops as the native commands run them.

// The frame loop's settings from the options: the texture (pointing into options) and the seed.
FrameLoopConfig frameLoopConfig(const Options& options);

// The demo's frame loop on platform, after the warning about the texture (none when it reads as
// meant, else naming every place looked at) on err. Returns the exit status, 0.
int runDemoLoop(Platform& platform, const Options& options, std::ostream& err);

// The same with explore mode, the platform taking tickRate frames a second.
int runExploreDemo(Platform& platform, const Options& options, int32_t tickRate, std::ostream& err);
