#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "platform/terminal/input.h"

// Putting the terminal back as it was, from any way out: the end of the demo, a suspension,
// an error, a signal (SIGHUP, SIGTERM, a crash). One routine does it, restoreTerminal(), safe
// to call from a signal handler: it only writes bytes prepared in advance and puts back the
// saved termios and file status flags.

// What entering the demo's screen sends: the alternate screen, the cursor hidden, autowrap
// off, the screen cleared.
std::string terminalEnterSequence();

// GNU screen ignores the alternate screen unless its altscreen setting is on (Debian's
// /etc/screenrc leaves it off). The probe: on the alternate screen the cursor goes to row 2,
// column 3; leaving it restores the shell's cursor (column 1, after the Enter that started
// the program) where there is one, and the position report tells which.
inline constexpr const char* kAltScreenProbe = "\x1b[?1049h\x1b[2;3H\x1b[?1049l\x1b[6n\x1b[?1049h";
// Whether the position reported after the probe is the one it set.
bool altScreenMissing(const TerminalAnswers& answers);

// Moves to the bottom row and scrolls the whole screen up into the scrollback (rows lines).
std::string scrollIntoScrollback(int rows);

// What leaving sends: a half-written escape sequence or string cut off (CAN, then ST), the
// synchronized output ended, extra (kitty's image deletion, when used) while still on the
// alternate screen, attributes reset, autowrap on, the alternate screen left, the cursor shown.
// clearScreen (for terminals without an alternate screen, like the Linux console) then clears
// the screen, so that no picture is left under the shell's prompt.
std::string terminalLeaveSequence(bool syncOutput, std::string_view extra,
                                  bool clearScreen = false);

// From now on restoreTerminal() writes leave to fd and sets fd back to saved and savedFlags.
// leave is copied (at most kMaxLeaveBytes).
inline constexpr std::size_t kMaxLeaveBytes = 512;
void armTerminalRestore(int fd, const termios& saved, int savedFlags, std::string_view leave);

// Once per arming: the bytes are written (waiting at most about half a second in all for room,
// and stopping at the first error), then the termios and flags are set back. Async-signal-safe.
void restoreTerminal();

// The leave bytes have been written already (by the normal way out, which waits for the
// terminal to take them): the restore then only puts back the modes and flags.
void terminalLeaveWritten();

// Whether a restore is armed.
bool terminalRestoreArmed();
