// texspin --headless --frames N [--seed S] [--dump DIR] [--record FILE]: the frame loop
// without a window.
#include <unistd.h>

#include <iostream>

#include "app/commands.h"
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

CaptureKeySettings captureKeySettings(const Options& options) {
    CaptureKeySettings keys;
    keys.dir = options.captureDir;
    keys.format = options.recordFormat;
    keys.fps = recordingFps(options);
    keys.err = &std::cerr;
    return keys;
}

bool finishCaptureRecordings(CapturePlatform& capture) {
    if (capture.hotkey) toggleHotkeyRecording(capture);
    if (finishRecord(capture)) return true;
    std::cerr << "texspin: " << capture.recordError << '\n';
    return false;
}

int recordingFps(const Options& options) {
    return options.fps && *options.fps > 0 ? *options.fps : 70;
}

bool openRecordOption(const Options& options, RecordingPtr& record) {
    if (options.record.empty()) return true;
    std::string error;
    record = startRecording(options.record, recordingFps(options),
                            options.headless ? std::optional(options.frames) : std::nullopt, error);
    if (!record) std::cerr << "texspin: " << error << '\n';
    return record != nullptr;
}
