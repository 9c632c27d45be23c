#include "platform/terminal/cleanup.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// The state a signal handler needs, filled in before it can be needed.
struct RestoreState {
    int fd = -1;
    termios saved{};
    int savedFlags = 0;
    char leave[kMaxLeaveBytes] = {};
    std::size_t length = 0;
};

RestoreState state;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t leaveWritten = 0;

// Writes as much as the terminal takes, waiting a bounded time for room: a terminal that
// stopped reading (or vanished) must not keep the program from ending.
void writeBounded(int fd, const char* bytes, std::size_t length) {
    int waits = 0;
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits < 5) {
            ++waits;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return; // EIO, EPIPE, or no room for too long
        }
    }
}

} // namespace

std::string terminalEnterSequence() {
    return "\x1b[?1049h" // the alternate screen
           "\x1b[?25l"   // cursor hidden
           "\x1b[?7l"    // no autowrap: a full last column does not scroll the screen
           "\x1b[0m\x1b[2J";
}

bool altScreenMissing(const TerminalAnswers& answers) {
    return answers.cursorRow == 2 && answers.cursorColumn == 3;
}

std::string scrollIntoScrollback(int rows) {
    const int n = std::clamp(rows, 1, 1000);
    std::string out = "\x1b[" + std::to_string(n) + ";1H";
    out.append(static_cast<std::size_t>(n), '\n');
    return out;
}

std::string terminalLeaveSequence(bool syncOutput, std::string_view extra, bool clearScreen) {
    std::string out = "\x18\x1b\\"; // CAN ends any sequence under way; ST any string
    if (syncOutput) out += "\x1b[?2026l";
    out += extra;
    out += "\x1b[0m"
           "\x1b[?7h"
           "\x1b[?1049l"
           "\x1b[?25h";
    if (clearScreen) out += "\x1b[H\x1b[2J";
    return out;
}

void armTerminalRestore(int fd, const termios& saved, int savedFlags, std::string_view leave) {
    armed = 0;
    state.fd = fd;
    state.saved = saved;
    state.savedFlags = savedFlags;
    state.length = leave.size() < kMaxLeaveBytes ? leave.size() : kMaxLeaveBytes;
    std::memcpy(state.leave, leave.data(), state.length);
    leaveWritten = 0;
    armed = 1;
}

void restoreTerminal() {
    if (!armed) return;
    armed = 0;
    const int savedErrno = errno;
    if (!leaveWritten) writeBounded(state.fd, state.leave, state.length);
    tcsetattr(state.fd, TCSANOW, &state.saved);
    fcntl(state.fd, F_SETFL, state.savedFlags);
    errno = savedErrno;
}

void terminalLeaveWritten() {
    leaveWritten = 1;
}

bool terminalRestoreArmed() {
    return armed != 0;
}
