#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/input.h"
#include "platform/terminal/mode.h"

// What the environment says of the terminal. It is not the whole truth: COLORTERM is not
// forwarded by ssh, and TERM=xterm-256color is set by terminals with and without sixel.
struct TerminalEnvironment {
    std::string term;         // TERM
    std::string colorTerm;    // COLORTERM
    bool multiplexer = false; // inside tmux or screen (TMUX, STY, TERM=screen* or tmux*)
};

TerminalEnvironment readTerminalEnvironment();

// The questions asked when the demo starts, in one write. The kitty graphics query, unless
// askKitty is false (multiplexers, the text console); the cell size in pixels when
// TIOCGWINSZ did not tell it; synchronized output; and primary device attributes last: every
// terminal answers that, so its answer marks the end of the others.
std::string terminalQueries(bool askKitty, bool askCellSize);

// Whether to ask a terminal that environment describes the kitty graphics query (whose
// sequence some terminals would print instead of ignoring).
bool askKittyQuery(const TerminalEnvironment& environment);

// The best mode for what is known. Inside a multiplexer no image mode (it would not pass the
// pictures through); TERM=linux (the text console) 16 colours; an image protocol the terminal
// confirmed (kitty first, then sixel); else COLORTERM truecolor or 24bit: truecolor; TERM
// naming 256 colours: 256; else 16.
TerminalMode chooseTerminalMode(const TerminalEnvironment& environment,
                                const TerminalAnswers& answers);

