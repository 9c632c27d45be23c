// texspin --headless --frames N [--seed S] [--dump DIR] [--record FILE]: the frame loop
// without a window.
#include <unistd.h>

#include <iostream>

#include "app/capture_options.h"
#include "app/commands.h"
#include "app/demo_loop.h"
#include "capture/capture_files.h"
#include "capture/capture_platform.h"
#include "capture/progress.h"
#include "driver/frame_loop.h"
#include "platform/headless_platform.h"

int runHeadless(const Options& options) {
    RecordingPtr record;
    if (!openRecordOption(options, record)) return 2;
    std::string error;
    if (!options.dumpDir.empty() &&
        !prepareOutputFolder(options.dumpDir, "the dump folder", error)) {
        std::cerr << "texspin: " << error << '\n';
        return 2;
    }
    HeadlessPlatform platform(options.frames, options.dumpDir);
    CapturePlatform capture(platform);
    capture.record = std::move(record);
    // Long runs that write files tell how far they are, on a terminal only.
    const bool writes = !options.dumpDir.empty() || !options.record.empty();
    ProgressPlatform progress(capture, options.frames,
                              writes && isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    runDemoLoop(progress, options, std::cerr);
    finishProgress(progress);
    int status = 0;
    if (!platform.failure().empty()) {
        std::cerr << "texspin: " << platform.failure() << '\n';
        status = 1;
    }
    if (!finishCaptureRecordings(capture)) status = 1;
    return status;
}
