#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/terminal/geometry.h"

// The terminal the program runs in, opened on a file description of its own, so that its
// non-blocking mode is never seen by the shell that shares standard input and output.
struct Tty {
    int fd = -1;
    termios saved{}; // the modes it had when opened
    int savedFlags = 0;
    std::string pending;     // bytes not yet taken by the terminal
    std::size_t written = 0; // of pending
    bool gone = false;       // EIO, EPIPE, a hangup: nothing more can be read or written
};

// Opens the terminal on standard output (which must be one, as must standard input) and
// saves its modes. False, with the reason, if that fails.
bool openTty(Tty& tty, std::string& error);
void closeTty(Tty& tty);

// Raw mode: no echo, no line editing, no signals from the keyboard (Ctrl+C and Ctrl+Z arrive as
// bytes), reads that do not wait; output processing stays (the newline still returns).
bool setRawMode(const Tty& tty);
// Why setRawMode failed, from its errno: a terminal that hung up says so.
std::string rawModeFailure();

// The size in cells, and in pixels per cell where the kernel knows it (0 where not).
TerminalGeometry readTtyGeometry(const Tty& tty);

// Appends to what is to be written.
void queueOutput(Tty& tty, std::string_view bytes);
// Everything queued has been taken.
inline bool outputDone(const Tty& tty) {
    return tty.written >= tty.pending.size();
}
// Drops what is not written yet (the caller then cuts off any sequence under way).
void dropOutput(Tty& tty);

// Writes what the terminal takes now, without waiting. Marks the terminal gone on an error.
void writeSome(Tty& tty);

// Reads what has arrived, without waiting, into buffer (up to size); the number read, 0 when
// nothing. Marks the terminal gone at its end or on an error.
std::size_t readSome(Tty& tty, uint8_t* buffer, std::size_t size);

// Waits until the terminal has input, can take output (when some is pending), or timeoutMs
// passed, or a signal came. Marks the terminal gone on a hangup.
void waitTty(Tty& tty, int timeoutMs);
