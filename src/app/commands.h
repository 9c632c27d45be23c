#pragma once

#include <cstdint>
#include <iosfwd>

#include "app/options.h"
#include "capture/recording.h"
#include "driver/frame_loop.h"

#include "capture/capture_platform.h"

// The program's three ways to run; each returns the process exit status.
int runFrameCommand(const Options& options); // one frame to a PNG file
int runHeadless(const Options& options);     // the frame loop without a window
// The demo in the terminal the program runs in, recording to record when there is one.
int runTerminal(const Options& options, RecordingPtr record);

// Standard input and output are a terminal: where the demo goes when no window can open.
bool atTerminal();

// The frame loop's settings from the options: the texture (pointing into options) and the seed.
FrameLoopConfig frameLoopConfig(const Options& options);

// The demo's frame loop on platform, after the warning about the texture (none when it reads as
// meant, else naming every place looked at) on err. Returns the exit status, 0.
int runDemoLoop(Platform& platform, const Options& options, std::ostream& err);

// The same with explore mode, the platform taking tickRate frames a second.
int runExploreDemo(Platform& platform, const Options& options, int32_t tickRate,
                   std::ostream& err);

// The frame rate of recordings: the pacing asked for, else the 70 Hz of mode 13h.
int recordingFps(const Options& options);

// Creates the --record file, when one is asked for, before the run starts, so that a bad path
// stops the program at once. False after one line on stderr.
bool openRecordOption(const Options& options, RecordingPtr& record);

// What the capture keys do, from --capture-dir, --record-format and --fps; told on stderr.
CaptureKeySettings captureKeySettings(const Options& options);

// Finishes the recordings of a run: the one of the recording key, if still running, and the
// --record file. False after one line on stderr when the --record file fails.
bool finishCaptureRecordings(CapturePlatform& capture);
