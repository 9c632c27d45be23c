#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "capture/recording.h"
#include "platform/forwarding_platform.h"

// What the capture keys do: screenshots and recordings go into dir, recordings as format at
// fps frames a second, and each is told in one line on err (null: the keys do nothing).
struct CaptureKeySettings {
    std::string dir = "capture";
    RecordFormat format = RecordFormat::mkv;
    int fps = kDefaultFps;
    std::ostream* err = nullptr;
    Look look = Look::sharp; // the look shown at the start: the look key switches it
};

// Wraps the platform the demo runs on: every call goes through to it, and each presented
// frame, with the colour table in force, also goes to the recordings running: the one asked
// for on the command line and the one the recording key starts and stops. The capture keys
// the wrapped platform reports are taken and acted on whenever the loop looks at the input;
// the screenshot is of the frame presented last.
struct CapturePlatform final : ForwardingPlatform {
    explicit CapturePlatform(Platform& wrapped, CaptureKeySettings keySettings = {});

    void setPalette(const Palette& newPalette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    bool nextInput(InputEvent& event) override;
    bool nextCaptureKey(InputKey& key) override; // none: they are taken here
    // The --record file's failure, else the wrapped platform's.
    std::string_view failure() const override;

    CaptureKeySettings keys;
    Palette palette{};
    BackBuffer shown{}; // the frame presented last, for the screenshot
    uint64_t presented = 0;
    RecordingPtr record;     // --record FILE
    std::string recordError; // why it failed: the loop then ends
    RecordingPtr hotkey;     // started and stopped by the recording key; a failure only stops it
    Look look = Look::sharp; // the look the picture is shown in: screenshots carry it
};

// Finishes the --record file; false, with the reason in recordError, if that fails.
bool finishRecord(CapturePlatform& platform);

// The recording key: starts a recording to the next free capture name, or finishes the one
// running. Each is told in one line.
void toggleHotkeyRecording(CapturePlatform& platform);

// The screenshot key: the frame presented last saved into the capture folder (one line on a
// failure). Nothing before the first frame.
void saveHotkeyScreenshot(CapturePlatform& platform);
