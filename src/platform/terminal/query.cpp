/*
 * Works out one drawing mode from environment variables and the terminal's replies. The
 * environment is read first, because its TERM and multiplexer decide whether the string queries
 * may be sent at all. The query bytes are returned, not written, and chooseTerminalMode weighs the
 * parsed answers together with the same environment. Nothing is kept between calls.
 */
#include "platform/terminal/query.h"

#include <cstdlib>

namespace {

// An unset variable and an empty one both give "", so callers need only test for empty.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

TerminalEnvironment readTerminalEnvironment() {
    TerminalEnvironment environment;
    environment.term = environmentValue("TERM");
    environment.colorTerm = environmentValue("COLORTERM");
    // screen first: where both are set (one inside the other), screen's limits are the safe
    // ones to keep.
    if (!environmentValue("STY").empty())
        environment.multiplexer = Multiplexer::screen;
    else if (!environmentValue("TMUX").empty() || environmentValue("TERM_PROGRAM") == "tmux" ||
             startsWith(environment.term, "tmux"))
        environment.multiplexer = Multiplexer::tmux;
    else if (startsWith(environment.term, "screen"))
        environment.multiplexer = Multiplexer::screen;
    return environment;
}

std::string terminalQueries(bool askStrings, bool askCellSize) {
    std::string out;
    if (askStrings) {
        // A one-pixel RGB image sent for checking only (a=q): nothing is shown or kept.
        out += kKittyUploadEnd;
        // Four base64 characters carry exactly the three bytes that one 24-bit pixel needs.
        out += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
        out += "\x1bP+q524742\x1b\\";                          // XTGETTCAP RGB
        out += "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"; // DECRQSS SGR
    }
    if (askCellSize) out += "\x1b[16t";
    out += "\x1b[?2026$p";
    out += "\x1b[c";
    return out;
}

bool askStringQueries(const TerminalEnvironment& environment) {
    return environment.multiplexer == Multiplexer::none && environment.term != "linux";
}

TerminalMode chooseTerminalMode(const TerminalEnvironment& environment,
                                const TerminalAnswers& answers) {
    // A substring test: "xterm-256color" and "screen-256color" both pass, plain "screen" does not
    // and gets 16 colours inside screen.
    const bool named256 = environment.term.find("256color") != std::string::npos;
    if (environment.term == "linux") return TerminalMode::color16;
    // Inside a multiplexer the answers are not looked at, which matches askStringQueries holding
    // the string queries back there.
    switch (environment.multiplexer) {
    case Multiplexer::tmux:
        return TerminalMode::truecolor;
    case Multiplexer::screen:
        return named256 ? TerminalMode::color256 : TerminalMode::color16;
    case Multiplexer::none:
        break;
    }
    if (answers.kitty) return TerminalMode::kitty;
    if (answers.sixel) return TerminalMode::sixel;
    if (answers.directColour || answers.rgbCapability || environment.colorTerm == "truecolor" ||
        environment.colorTerm == "24bit")
        return TerminalMode::truecolor;
    if (answers.indexedColour || named256) return TerminalMode::color256;
    return TerminalMode::color16;
}

// Returning data() as a C string works because each name in the table views a whole literal,
// terminator included.
const char* terminalModeName(TerminalMode mode) {
    for (const auto& [name, named] : kTerminalModeNames)
        if (mode == named) return name.data();
    return "16";
}
