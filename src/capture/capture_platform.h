#pragma once

#include <iosfwd>
#include <string>

#include "capture/recording.h"
#include "platform/platform.h"

// Wraps the platform the demo runs on: every call goes through to it unchanged, and each
// presented frame, with the colour table in force, also goes to the recordings running: the
// one asked for on the command line and the one the hotkey starts and stops.
struct CapturePlatform final : Platform {
    explicit CapturePlatform(Platform& wrapped);

    void setVideoMode(uint8_t mode) override;
    void setPalette(const Palette& newPalette) override;
    void presentFrame(const BackBuffer& frame) override;
    bool keyWaiting() override;
    uint16_t clockMilliseconds() override;
    bool nextInput(InputEvent& event) override;
    void setStatus(const std::string& text) override;

    Platform& inner;
    Palette palette{};
    uint64_t presented = 0;
    RecordingPtr record;         // --record FILE
    std::string error;           // why it failed: the frame loop is then ended at the next key test
    RecordingPtr hotkey;         // started and stopped by the hotkey; a failure only stops it
    std::ostream* err = nullptr; // where the hotkey recording's failure is told
};

// Finishes the --record file; false, with the reason in the platform's error, if that fails.
bool finishRecord(CapturePlatform& platform);

// The hotkey: starts a recording to the next free capture name in dir, or finishes the one
// running. Each is told on err in one line.
void toggleHotkeyRecording(CapturePlatform& platform, const std::string& dir, RecordFormat format,
                           int fps, std::ostream& err);
