#pragma once

#include "app/options.h"
#include "capture/capture_platform.h"
#include "capture/recording.h"

// Capture as the options ask for it: the --record file and the capture keys.

// The frame rate of recordings: the pacing asked for, else kDefaultFps.
int recordingFps(const Options& options);

// Creates the --record file, when one is asked for, before the run starts, so that a bad path
// stops the program at once. False after one line on stderr, or at once after a stop signal.
bool openRecordOption(const Options& options, RecordingPtr& record);

// What the capture keys do, from --capture-dir, --record-format and --fps; told on stderr.
CaptureKeySettings captureKeySettings(const Options& options);

// Finishes the recordings of a run: the one of the recording key, if still running, and the
// --record file. False after one line on stderr when the --record file fails.
bool finishCaptureRecordings(CapturePlatform& capture);
