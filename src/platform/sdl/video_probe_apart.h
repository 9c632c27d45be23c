#pragma once

#include "platform/sdl/video_probe.h"

// probeVideo in a process of its own, which starts SDL's video for itself and then ends: the
// graphics driver that trying a renderer loads stays out of the program. A renderer that
// draws on the processor (Mesa's llvmpipe: LLVM and its code, some 70 MB resident) would
// otherwise be held for the whole run, though the processor's path is chosen instead of it.
// Call it before SDL's video starts in this process, while the program runs one thread: the
// child must not share a display connection or a lock held by another thread.
VideoProbe probeVideoApart();
