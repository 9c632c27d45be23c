#include "app/capture_options.h"

#include <iostream>

#include "platform/stop_signals.h"

int recordingFps(const Options& options) {
    return options.fps && *options.fps > 0 ? *options.fps : kDefaultFps;
}

bool openRecordOption(const Options& options, RecordingPtr& record) {
    if (options.record.empty()) return true;
    // A stop signal interrupts an open that waits (a FIFO without a reader), but one that came
    // before would leave the open waiting: the run ends now instead.
    if (stopSignalReceived() != 0) return false;
    std::string error;
    record = startRecording(
        options.record, recordingFps(options),
        options.mode == RunMode::headless ? std::optional(options.frames) : std::nullopt, error,
        options.look);
    if (!record) std::cerr << "texspin: " << error << '\n';
    return record != nullptr;
}

CaptureKeySettings captureKeySettings(const Options& options) {
    CaptureKeySettings keys;
    keys.dir = options.captureDir;
    keys.format = options.recordFormat;
    keys.fps = recordingFps(options);
    keys.err = &std::cerr;
    keys.look = options.look;
    return keys;
}

bool finishCaptureRecordings(CapturePlatform& capture) {
    if (capture.hotkey) toggleHotkeyRecording(capture);
    if (finishRecord(capture)) return true;
    std::cerr << "texspin: " << capture.recordError << '\n';
    return false;
}
