#pragma once

#include "app/options.h"
#include "capture/recording.h"

// The program's three ways to run; each returns the process exit status.
int runFrameCommand(const Options& options); // one frame to a PNG file
int runHeadless(const Options& options);     // the frame loop without a window

// The frame rate of recordings: the pacing asked for, else the 70 Hz of mode 13h.
int recordingFps(const Options& options);

// Creates the --record file, when one is asked for, before the run starts, so that a bad path
// stops the program at once. False after one line on stderr.
bool openRecordOption(const Options& options, RecordingPtr& record);
