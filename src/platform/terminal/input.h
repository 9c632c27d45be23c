#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/platform.h"

// What the terminal sends us, split into the answers to our questions and keystrokes. The
// answers come in the same stream as the keys, sometimes split across reads, sometimes late:
// each is parsed out whole and never counts as a keystroke.
//
// Answers are control sequences ending in n (device status), c (device attributes), t (window
// sizes), y (mode reports) or S after '?' (graphics attributes), and the strings APC, DCS, OSC,
// PM and SOS (the kitty graphics protocol answers with APC _G ... ESC \, XTGETTCAP and DECRQSS
// with DCS). Every other byte or
// sequence is a keystroke: a letter, Ctrl+C (0x03), Escape, an arrow or function key, except
// the capture keys and mouse reports. Ctrl+Z
// (0x1a) asks for a suspension instead. A control character that no string holds (Ctrl+C
// among them) ends a string under way and counts as itself.
struct TerminalAnswers {
    int statusReports = 0;    // CSI 0 n answers counted
    bool attributes = false;  // a primary device attributes answer (CSI ? ... c) came
    int attributeReports = 0; // how many
    bool sixel = false;       // ... with parameter 4
    bool kitty = false;       // the kitty graphics query was answered OK
    int syncOutput = -1;      // DECRQM 2026: 1 or 2 (has it), 0 or 4 (has not), -1 no answer
    bool directColour = false;  // DECRQSS reported a 24-bit background back (48:2 or 48;2)
    bool indexedColour = false; // ... or the 256-colour index it chose instead (48;5)
    bool rgbCapability = false; // XTGETTCAP answered RGB as known (DCS 1 + r 524742)
    int cursorRow = 0;        // the last position report (CSI row ; column R), 1-based
    int cursorColumn = 0;
    int cellWidth = 0;        // from CSI 6 ; height ; width t, in pixels
    int cellHeight = 0;
};

// What the person did, beyond "a key": explore mode's keys, the mouse (SGR reports, mode
// 1006) and the capture keys (Ctrl+F5, Ctrl+F7). Mouse events carry cells: a drag's dx, dy
// are the cells moved, which the platform turns into frame pixels.
struct TerminalInput {
    enum class State { ground, escape, csi, string, stringEscape };
    State state = State::ground;
    std::deque<InputEvent> events;     // the oldest first; at most kMaxEvents kept
    std::deque<InputKey> captureKeys;  // screenshot or recording; never a keystroke
    int mouseColumn = 0;               // where the pointer was last reported (1-based cells)
    int mouseRow = 0;
    bool mouseDown = false;
    std::string sequence;  // the sequence being read, without its ESC (at most a few hundred bytes)
    int64_t startedMs = 0; // when it began
    int64_t lastByteMs = 0; // when its last byte came
    bool keystroke = false;
    bool suspend = false; // Ctrl+Z arrived; cleared by whoever suspends
    TerminalAnswers answers;
};

inline constexpr std::size_t kMaxEvents = 256;

// An Escape with nothing after it for this long is the Escape key (or Alt with a key).
inline constexpr int64_t kLoneEscapeMs = 200;
// A control sequence or string (APC, DCS, ...) that nothing has been added to for this long
// is dropped: the terminal broke it off. What comes after is read afresh, as keys.
inline constexpr int64_t kPartialLimitMs = 500;

// Reads n more bytes that arrived at nowMs (any steady millisecond clock). A byte that comes
// after a pause ends what was pending first, as settleTerminalInput would have: so a key is
// never swallowed by an answer the terminal broke off, whether or not the caller settled.
void feedTerminalInput(TerminalInput& input, const uint8_t* bytes, std::size_t n, int64_t nowMs);

// Called when nothing more has come by nowMs: settles a lone Escape as a keystroke, and drops
// a sequence or string that has waited kPartialLimitMs for its next byte.
void settleTerminalInput(TerminalInput& input, int64_t nowMs);
