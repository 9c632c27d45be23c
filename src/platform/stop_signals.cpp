#include "platform/stop_signals.h"

#include <unistd.h>

#include <csignal>

namespace {

// The one piece of global state: a signal handler cannot be handed anything else.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStopSignal(int signal) {
    stopSignal = signal;
}

} // namespace

void installStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call that waits (opening a FIFO nobody is at, writing to a pipe nobody
    // reads) comes back with EINTR instead of waiting on, so the signal is seen within a pass.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignalReceived() {
    return stopSignal;
}

void endWithSignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal); // only if the signal is blocked
}
