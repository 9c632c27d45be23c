#include "platform/stop_signals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// The one piece of global state: a signal handler cannot be handed anything else.
volatile std::sig_atomic_t stopSignal = 0;

// Wakes the thread that installed the handlers with SIGALRM, again and again once a stop
// signal has come: a call that began to wait after the signal (an open of a FIFO nobody is at)
// or on a thread the signal did not land on is interrupted all the same.
timer_t wakeTimer{};
volatile std::sig_atomic_t haveWakeTimer = 0;
constexpr long kWakeEveryNs = 200'000'000;

extern "C" void noteStopSignal(int signal) {
    const int savedErrno = errno;
    stopSignal = signal;
    if (haveWakeTimer) {
        itimerspec every{};
        every.it_value.tv_nsec = 1'000'000; // at once, on the right thread
        every.it_interval.tv_nsec = kWakeEveryNs;
        timer_settime(wakeTimer, 0, &every, nullptr);
    }
    errno = savedErrno;
}

extern "C" void wakeUp(int) {} // only to interrupt what waits

} // namespace

void installStopSignalHandlers() {
    // No SA_RESTART: a call that waits (opening a FIFO nobody is at, writing to a pipe nobody
    // reads) comes back with EINTR instead of waiting on, so the signal is seen within a pass.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = wakeUp;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = noteStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (!haveWakeTimer) {
        sigevent wake{};
        wake.sigev_notify = SIGEV_THREAD_ID;
        wake.sigev_signo = SIGALRM;
        wake._sigev_un._tid = gettid(); // sigev_notify_thread_id, which the headers may not name
        if (timer_create(CLOCK_MONOTONIC, &wake, &wakeTimer) == 0) haveWakeTimer = 1;
    }
}

int stopSignalReceived() {
    return stopSignal;
}

void endWithSignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal); // only if the signal is blocked
}
