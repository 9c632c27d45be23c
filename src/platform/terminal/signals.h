#pragma once

// The signals a terminal program must handle. Each handler only notes its signal, except for
// the crash signals, whose handler restores the terminal (restoreTerminal) and then lets the
// signal do what it would have done. SIGPIPE is ignored: a write to a terminal gone fails
// with EPIPE instead.
//   SIGHUP   the terminal went away (the SSH connection dropped): end at once
//   SIGWINCH the terminal's size changed
//   SIGTSTP  suspend (a Ctrl+Z from elsewhere; ours arrives as a byte in raw mode)
//   SIGCONT  resumed: the terminal may have been changed meanwhile
// SIGINT and SIGTERM stay with platform/stop_signals.h.
void installTerminalSignalHandlers();

// Puts back the actions there were before.
void removeTerminalSignalHandlers();

int terminalHangupSignal(); // SIGHUP once it came, else 0

// Each returns whether its signal came since the last call, and clears it.
bool takeTerminalResize();
bool takeTerminalSuspend();
bool takeTerminalContinue();

// Stops the process as SIGTSTP would, with our handler out of the way; returns once resumed.
void stopLikeSigtstp();
