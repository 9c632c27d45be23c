#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/input.h"
#include "platform/terminal/mode.h"

// The program between us and the terminal, if any.
enum class Multiplexer {
    none,
    tmux,   // TMUX, TERM_PROGRAM=tmux or TERM=tmux* (and no STY)
    screen, // GNU screen: STY, or TERM=screen* outside tmux
};

// What the environment says of the terminal. It is not the whole truth: COLORTERM is not
// forwarded by ssh, Debian's xterm sets none, and TERM=xterm-256color is set by terminals with
// and without sixel.
struct TerminalEnvironment {
    std::string term;      // TERM
    std::string colorTerm; // COLORTERM
    Multiplexer multiplexer = Multiplexer::none;
};

TerminalEnvironment readTerminalEnvironment();

// The questions asked when the demo starts, in one write. With askStrings (not the text
// console, which would print them): the kitty graphics query, which first ends an upload a
// run before may have left half done (kitty would take the query as its next chunk); the
// colours: XTGETTCAP for RGB, and DECRQSS of the attributes after setting a 24-bit
// background (a terminal with 24-bit colour reports it back, one with 256 the index it
// chose). Then the cell size in pixels when TIOCGWINSZ did not tell it; synchronized output;
// and primary device attributes last: every terminal answers that, so its answer marks the
// end of the others.
std::string terminalQueries(bool askStrings, bool askCellSize);

// Whether a terminal that environment describes may be sent the string queries: not the text
// console, which would print them, nor a multiplexer, which takes an APC string as the title
// of its window (the mode inside one follows from which it is).
bool askStringQueries(const TerminalEnvironment& environment);

// The sequence that ends a chunked kitty upload left half done (its last chunk, empty, with
// errors unanswered); nothing happens where none is under way.
inline constexpr const char* kKittyUploadEnd = "\x1b_Gm=0,q=2;\x1b\\";

// The best mode the terminal shows correctly:
// - TERM=linux (the text console): 16 colours;
// - outside a multiplexer, an image protocol the terminal confirmed: kitty, then sixel;
// - inside tmux: truecolor (tmux takes 24-bit colours and sends the terminal what it shows);
// - inside GNU screen: 256 where TERM says so, else 16 (screen garbles 24-bit colours, and
//   COLORTERM there is the outer terminal's);
// - a 24-bit colour reported back, RGB in XTGETTCAP, or COLORTERM truecolor or 24bit:
//   truecolor;
// - a 256-colour index reported back, or TERM naming 256 colours: 256; else 16.
TerminalMode chooseTerminalMode(const TerminalEnvironment& environment,
                                const TerminalAnswers& answers);

// "kitty", "sixel", "truecolor", "256", "16".
const char* terminalModeName(TerminalMode mode);
