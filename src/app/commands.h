#pragma once

#include "app/options.h"
#include "capture/recording.h"

// The program's four ways to run, one for each RunMode, each in a file of its own; explore mode
// is a way the window and the terminal run the demo. Each returns the process exit status; the
// loops create the --record file before they start, so a bad path stops them at once.
int runWindow(const Options& options);       // window_command.cpp
int runHeadless(const Options& options);     // headless_command.cpp
int runFrameCommand(const Options& options); // frame_command.cpp
int runTerminal(const Options& options);     // terminal_command.cpp

// The demo in the terminal the program runs in, recording to record (made already): --terminal,
// or a window run without a display at a terminal.
int runInTerminal(const Options& options, RecordingPtr record);

// Standard input and output are a terminal: where the demo goes when no window can open.
bool atTerminal();
