#pragma once

#include "app/options.h"
#include "capture/recording.h"

// The program's four ways to run, one for each RunMode, each in a file of its own; explore mode
// is a way the window and the terminal run the demo. The loops take the --record file, created
// before any of them starts (none when not asked for). Each returns the process exit status.
int runWindow(const Options& options, RecordingPtr record);   // window_command.cpp
int runHeadless(const Options& options, RecordingPtr record); // headless_command.cpp
int runFrameCommand(const Options& options);                  // frame_command.cpp
// The demo in the terminal the program runs in: --terminal, or a window run without a display
// at a terminal (terminal_command.cpp).
int runTerminal(const Options& options, RecordingPtr record);

// Standard input and output are a terminal: where the demo goes when no window can open.
bool atTerminal();
