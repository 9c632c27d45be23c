/*
 * Feeds two independent recordings and acts on capture keys from within the calls the loop makes
 * anyway. setPalette keeps the colours that later frames and screenshots are written with, so it
 * has to come before the frame it colours. keyWaiting and nextInput both drain the waiting capture
 * keys, which switch the look, save the stored frame or toggle the hotkey recording. A failure of
 * the first recording stays in recordError and surfaces through failure and finishRecord; one of
 * the hotkey recording is printed and then forgotten.
 */
#include "capture/capture_platform.h"

#include <ostream>
#include <utility>

#include "capture/capture_files.h"
#include "capture/screenshot.h"

namespace {

// Acts on every capture key the wrapped platform has waiting.
void takeCaptureKeys(CapturePlatform& platform) {
    InputKey key = InputKey::none;
    while (platform.inner.nextCaptureKey(key)) {
        if (key == InputKey::look) {
            platform.look = otherLook(platform.look);
            platform.inner.setLook(platform.look);
            continue;
        }
        // Without err the key is still taken from the queue but dropped. The look key is handled
        // above this test, so it works either way.
        if (!platform.keys.err) continue;
        if (key == InputKey::screenshot) saveHotkeyScreenshot(platform);
        if (key == InputKey::recording) toggleHotkeyRecording(platform);
    }
}

} // namespace

// look reads keys.look, not the moved-from parameter; this relies on keys being declared before
// look in the struct.
CapturePlatform::CapturePlatform(Platform& wrapped, CaptureKeySettings keySettings)
    : ForwardingPlatform(wrapped), keys(std::move(keySettings)), look(keys.look) {}

void CapturePlatform::setPalette(const Palette& newPalette) {
    palette = newPalette;
    inner.setPalette(newPalette);
}

void CapturePlatform::presentFrame(const BackBuffer& frame) {
    inner.presentFrame(frame);
    if (keys.err) shown = frame; // only where the keys do something
    ++presented;
    // Dropping the recording deletes its unfinished file. recordError outlives it, so the failure
    // can still be reported.
    if (record && !recordFrame(*record, frame, palette, recordError)) record.reset();
    std::string failure;
    if (hotkey && !recordFrame(*hotkey, frame, palette, failure)) {
        hotkey.reset();
        if (keys.err) *keys.err << "texspin: recording stopped: " << failure << '\n';
    }
}

bool CapturePlatform::keyWaiting() {
    const bool waiting = inner.keyWaiting();
    takeCaptureKeys(*this);
    return waiting;
}

bool CapturePlatform::nextInput(InputEvent& event) {
    const bool taken = inner.nextInput(event);
    takeCaptureKeys(*this);
    return taken;
}

bool CapturePlatform::nextCaptureKey(InputKey&) {
    return false;
}

// The view points into recordError when that is set, so it holds only until that string changes.
std::string_view CapturePlatform::failure() const {
    return recordError.empty() ? inner.failure() : std::string_view(recordError);
}

// True as well when no recording was asked for. One that failed during the run is already gone
// here, but its recordError still makes the result false.
bool finishRecord(CapturePlatform& platform) {
    if (platform.record && !finishRecording(*platform.record, platform.recordError)) {
        platform.record.reset();
        return false;
    }
    platform.record.reset();
    return platform.recordError.empty();
}

void toggleHotkeyRecording(CapturePlatform& platform) {
    std::ostream& err = *platform.keys.err;
    std::string error;
    if (platform.hotkey) {
        const std::string path = recordingPath(*platform.hotkey);
        const uint64_t frames = recordedFrames(*platform.hotkey);
        if (finishRecording(*platform.hotkey, error))
            err << "texspin: recording saved: " << path << " (" << frames << " frames)\n";
        else
            err << "texspin: recording failed: " << error << '\n';
        // Closing comes after the finish: a finished file stays, one that failed to finish is
        // removed.
        platform.hotkey.reset();
        return;
    }
    const std::string& dir = platform.keys.dir;
    std::string path;
    if (!prepareCaptureDir(dir, error) ||
        (path = nextCapturePath(dir, recordExtension(platform.keys.format), error)).empty()) {
        err << "texspin: cannot record: " << error << '\n';
        return;
    }
    // The look is fixed at this point: switching it later does not change a recording already
    // running.
    platform.hotkey =
        openRecording(path, platform.keys.format, platform.keys.fps, error, platform.look);
    if (platform.hotkey)
        err << "texspin: recording to " << path << " (the same key stops it)\n";
    else
        err << "texspin: cannot record: " << error << '\n';
}

void saveHotkeyScreenshot(CapturePlatform& platform) {
    if (platform.presented == 0) return;
    std::string error;
    // Frame numbers count from 0, so after the first frame presented is 1 and the number passed is
    // 0.
    if (saveScreenshot(platform.keys.dir, platform.shown, platform.palette, platform.presented - 1,
                       error, platform.look)
            .empty())
        *platform.keys.err << "texspin: screenshot not saved: " << error << '\n';
}
