#pragma once

// SIGINT and SIGTERM end the demo the way a keystroke does: the handler only notes the
// signal, the backends' key test reports it as a waiting keystroke, the frame loop returns to
// the text mode (the window closes), and the program then ends with the signal's own status.
// Whatever the main thread waits on in a system call is given up when one comes, and again
// every 200 ms after (SIGALRM), so a run ends within a second whatever it was waiting on.
void installStopSignalHandlers();

// The stop signal received so far, or 0.
int stopSignalReceived();

// Ends the process as the signal would have without the handler (status 128 + signal).
[[noreturn]] void endWithSignal(int signal);
