/*
 * Opens the terminal, changes its modes and moves bytes both ways without blocking, all through
 * one Tty. openTty records the modes that setRawMode starts from and the flags that closeTty puts
 * back. Output collects in pending, and writeSome hands it over from written onward as far as the
 * terminal takes it, while waitTty sleeps until there is more to do. Once gone is set, reads,
 * writes and waits return at once.
 */
#include "platform/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// What a read, write or mode change on a terminal that hung up fails with (EIO) means.
constexpr const char* kHungUp = "the terminal hung up";
} // namespace

bool openTty(Tty& tty, std::string& error) {
    tty = Tty{};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = errno == EIO ? kHungUp : "standard input and output are not a terminal";
        return false;
    }
    // A description of our own: O_NONBLOCK set on it stays ours.
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    // A duplicate shares its flags with standard output, so here closeTty's restoring of
    // savedFlags matters to others too.
    if (fd < 0) fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        error = std::string("cannot open the terminal: ") + std::strerror(errno);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || tcgetattr(fd, &tty.saved) != 0) {
        // The reason is built before close, which may change errno.
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        close(fd);
        return false;
    }
    tty.savedFlags = flags;
    tty.fd = fd;
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = std::string("cannot set the terminal non-blocking: ") + std::strerror(errno);
        close(fd);
        tty.fd = -1;
        return false;
    }
    return true;
}

// Puts back the descriptor's flags only; the modes in saved are not restored here.
void closeTty(Tty& tty) {
    if (tty.fd >= 0) {
        fcntl(tty.fd, F_SETFL, tty.savedFlags);
        close(tty.fd);
    }
    tty.fd = -1;
}

// Reads errno, so it must be called right after setRawMode fails.
std::string rawModeFailure() {
    if (errno == EIO) return kHungUp;
    return std::string("cannot put the terminal into raw mode: ") + std::strerror(errno);
}

bool setRawMode(const Tty& tty) {
    termios raw = tty.saved;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // With VMIN at 0 a read with no input would return 0, which readSome takes for the end of the
    // terminal; at 1 the non-blocking read fails with EAGAIN instead.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return tcsetattr(tty.fd, TCSANOW, &raw) == 0;
}

TerminalGeometry readTtyGeometry(const Tty& tty) {
    TerminalGeometry geometry;
    winsize size{};
    if (ioctl(tty.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        geometry.columns = size.ws_col;
        geometry.rows = size.ws_row;
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            // Whole pixels only: 1285 pixels over 160 columns give 8.
            geometry.cellWidth = size.ws_xpixel / size.ws_col;
            geometry.cellHeight = size.ws_ypixel / size.ws_row;
        }
    }
    return geometry;
}

void queueOutput(Tty& tty, std::string_view bytes) {
    if (outputDone(tty)) dropOutput(tty);
    tty.pending.append(bytes);
}

void dropOutput(Tty& tty) {
    tty.pending.clear();
    tty.written = 0;
}

void writeSome(Tty& tty) {
    while (!tty.gone && !outputDone(tty)) {
        const ssize_t n =
            write(tty.fd, tty.pending.data() + tty.written, tty.pending.size() - tty.written);
        if (n > 0) {
            // A write may be partial: with 4096 of 5000 bytes taken, the next round offers the
            // remaining 904.
            tty.written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            tty.gone = true;
        }
    }
    if (outputDone(tty)) dropOutput(tty);
}

std::size_t readSome(Tty& tty, uint8_t* buffer, std::size_t size) {
    if (tty.gone) return 0;
    for (;;) {
        const ssize_t n = read(tty.fd, buffer, size);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        tty.gone = true; // the end of the terminal (0), or EIO
        return 0;
    }
}

void waitTty(Tty& tty, int timeoutMs) {
    if (tty.gone) return;
    // POLLOUT is asked for only with output pending; otherwise a writable terminal would end every
    // wait at once.
    pollfd p{tty.fd, static_cast<short>(POLLIN | (outputDone(tty) ? 0 : POLLOUT)), 0};
    // A negative timeout would make poll wait without limit.
    const int ready = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready > 0 && (p.revents & (POLLERR | POLLNVAL))) tty.gone = true;
    // POLLHUP alone may still leave input to read: the read that follows finds the end.
}
