#include "capture/capture_platform.h"

#include <ostream>

#include "capture/capture_files.h"

CapturePlatform::CapturePlatform(Platform& wrapped) : inner(wrapped) {}

void CapturePlatform::setVideoMode(uint8_t mode) {
    palette.fill(0); // a mode set resets the colour table
    inner.setVideoMode(mode);
}

void CapturePlatform::setPalette(const Palette& newPalette) {
    palette = newPalette;
    inner.setPalette(newPalette);
}

void CapturePlatform::presentFrame(const BackBuffer& frame) {
    inner.presentFrame(frame);
    ++presented;
    if (record && !recordFrame(*record, frame, palette, error)) record.reset();
    std::string failure;
    if (hotkey && !recordFrame(*hotkey, frame, palette, failure)) {
        hotkey.reset();
        if (err) *err << "texspin: recording stopped: " << failure << '\n';
    }
}

bool CapturePlatform::keyWaiting() {
    return inner.keyWaiting() || !error.empty();
}

uint16_t CapturePlatform::clockMilliseconds() {
    return inner.clockMilliseconds();
}

// A recording that failed ends explore mode as it ends the demo.
bool CapturePlatform::nextInput(InputEvent& event) {
    if (!error.empty()) {
        event = InputEvent{};
        event.kind = InputEvent::Kind::quit;
        return true;
    }
    return inner.nextInput(event);
}

void CapturePlatform::setStatus(const std::string& text) {
    inner.setStatus(text);
}

bool finishRecord(CapturePlatform& platform) {
    if (platform.record && !finishRecording(*platform.record, platform.error)) {
        platform.record.reset();
        return false;
    }
    platform.record.reset();
    return platform.error.empty();
}

void toggleHotkeyRecording(CapturePlatform& platform, const std::string& dir, RecordFormat format,
                           int fps, std::ostream& err) {
    std::string error;
    if (platform.hotkey) {
        const std::string path = recordingPath(*platform.hotkey);
        const uint64_t frames = recordedFrames(*platform.hotkey);
        if (finishRecording(*platform.hotkey, error))
            err << "texspin: recording saved: " << path << " (" << frames << " frames)\n";
        else
            err << "texspin: recording failed: " << error << '\n';
        platform.hotkey.reset();
        return;
    }
    std::string path;
    if (!prepareCaptureDir(dir, error) ||
        (path = nextCapturePath(dir, recordExtension(format), error)).empty()) {
        err << "texspin: cannot record: " << error << '\n';
        return;
    }
    platform.hotkey = openRecording(path, format, fps, error);
    if (platform.hotkey)
        err << "texspin: recording to " << path << " (Ctrl+F7 stops)\n";
    else
        err << "texspin: cannot record: " << error << '\n';
}
