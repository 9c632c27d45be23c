#include "platform/terminal/query.h"

#include <cstdlib>

namespace {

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
    environment.multiplexer =
        !environmentValue("TMUX").empty() || !environmentValue("STY").empty() ||
        startsWith(environment.term, "screen") || startsWith(environment.term, "tmux");
    return environment;
}

std::string terminalQueries(bool askKitty, bool askCellSize) {
    std::string out;
    // A one-pixel RGB image sent for checking only (a=q): nothing is shown or kept.
    if (askKitty) out += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    if (askCellSize) out += "\x1b[16t";
    out += "\x1b[?2026$p";
    out += "\x1b[c";
    return out;
}

bool askKittyQuery(const TerminalEnvironment& environment) {
    return !environment.multiplexer && environment.term != "linux";
}

TerminalMode chooseTerminalMode(const TerminalEnvironment& environment,
                                const TerminalAnswers& answers) {
    if (environment.term == "linux") return TerminalMode::color16;
    if (!environment.multiplexer) {
        if (answers.kitty) return TerminalMode::kitty;
        if (answers.sixel) return TerminalMode::sixel;
    }
    if (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit")
        return TerminalMode::truecolor;
    if (environment.term.find("256color") != std::string::npos) return TerminalMode::color256;
    return TerminalMode::color16;
}

