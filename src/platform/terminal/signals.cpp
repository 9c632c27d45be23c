/*
 * Records signals in flags that ordinary code polls, and restores the terminal when a crash signal
 * arrives. Installing saves the former actions, which both removal and the crash handler put back.
 * Suspending is split in two: the handler only sets a flag, and the stop itself happens when
 * stopLikeSigtstp is called from normal code.
 */
#include "platform/terminal/signals.h"

#include <signal.h>

#include <cerrno>
#include <csignal>

#include "platform/terminal/cleanup.h"

namespace {

// This type is one a handler may write while the interrupted code reads it. This flag holds the
// signal's number, the others just 1.
volatile std::sig_atomic_t hangup = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;
volatile std::sig_atomic_t continued = 0;

constexpr int kNoted[] = {SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Entry k belongs to the signal at index k of the matching list above, so both are walked with the
// same index.
struct sigaction previousNoted[sizeof kNoted / sizeof kNoted[0]];
struct sigaction previousCrash[sizeof kCrashes / sizeof kCrashes[0]];
struct sigaction previousPipe;
bool installed = false;

extern "C" void noteTerminalSignal(int signal) {
    if (signal == SIGHUP) hangup = SIGHUP;
    if (signal == SIGWINCH) resized = 1;
    if (signal == SIGTSTP) suspendAsked = 1;
    if (signal == SIGCONT) continued = 1;
}

extern "C" void restoreOnCrash(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    restoreTerminal();
    // Whatever was there before (the default, or a sanitizer's report) takes the signal now:
    // a fault happens again on return, a signal sent (abort, kill) is sent again.
    for (std::size_t k = 0; k < sizeof kCrashes / sizeof kCrashes[0]; ++k)
        if (kCrashes[k] == signal) sigaction(signal, &previousCrash[k], nullptr);
    errno = savedErrno;
    // A real fault carries a positive si_code, and returning runs the faulting instruction again
    // under the restored action. Zero or negative means a process sent the signal, so nothing
    // would repeat it without this raise.
    if (info == nullptr || info->si_code <= 0) raise(signal);
}

} // namespace

void installTerminalSignalHandlers() {
    // A second install would save our own handlers as the previous ones, and the originals would
    // be lost.
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = noteTerminalSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < sizeof kNoted / sizeof kNoted[0]; ++k) {
        // A hangup ends the run: whatever waits is given up (EINTR) rather than restarted.
        action.sa_flags = kNoted[k] == SIGHUP ? 0 : SA_RESTART;
        sigaction(kNoted[k], &action, &previousNoted[k]);
    }

    struct sigaction crash {};
    crash.sa_sigaction = restoreOnCrash;
    sigemptyset(&crash.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside its handler, so the raise there takes effect
    // at once.
    crash.sa_flags = SA_NODEFER | SA_SIGINFO;
    for (std::size_t k = 0; k < sizeof kCrashes / sizeof kCrashes[0]; ++k)
        sigaction(kCrashes[k], &crash, &previousCrash[k]);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
}

void removeTerminalSignalHandlers() {
    if (!installed) return;
    installed = false;
    for (std::size_t k = 0; k < sizeof kNoted / sizeof kNoted[0]; ++k)
        sigaction(kNoted[k], &previousNoted[k], nullptr);
    for (std::size_t k = 0; k < sizeof kCrashes / sizeof kCrashes[0]; ++k)
        sigaction(kCrashes[k], &previousCrash[k], nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
}

// Reading does not clear it, so later calls keep reporting the hangup.
int terminalHangupSignal() {
    return hangup;
}

namespace {
// The flag is cleared before the caller acts, so a signal arriving during that work is reported by
// the next call. Several signals between two calls count as one.
bool take(volatile std::sig_atomic_t& flag) {
    if (!flag) return false;
    flag = 0;
    return true;
}
} // namespace

bool takeTerminalResize() {
    return take(resized);
}
bool takeTerminalSuspend() {
    return take(suspendAsked);
}
bool takeTerminalContinue() {
    return take(continued);
}

void stopLikeSigtstp() {
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &deflt, &ours);
    sigset_t tstp, old;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // While blocked, the raised signal would only stay pending and the process would run on.
    sigprocmask(SIG_UNBLOCK, &tstp, &old);
    raise(SIGTSTP); // stops here until SIGCONT (in an orphaned process group, nothing happens)
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}
