#include "platform/terminal/input.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::size_t kMaxSequence = 256;

// The numbers of a parameter string such as "?62;4;22", in order (at most max of them).
int parameters(std::string_view text, int* out, int max) {
    int count = 0;
    int value = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (value < 0) value = 0;
            if (value < 100000) value = value * 10 + (c - '0');
        } else if (c == ';') {
            if (count < max) out[count++] = value < 0 ? 0 : value;
            value = -1;
        }
    }
    if (value >= 0 && count < max) out[count++] = value;
    return count;
}

// A finished control sequence: params holds what came between "[" and the final byte.
void finishCsi(TerminalInput& input, std::string_view params, char final) {
    TerminalAnswers& a = input.answers;
    int p[32];
    switch (final) {
    case 'n':
        if (params == "0") ++a.statusReports;
        return;
    case 'c':
        if (!params.empty() && params[0] == '?') {
            a.attributes = true;
            ++a.attributeReports;
            const int n = parameters(params, p, 32);
            for (int k = 1; k < n; ++k) // the first is the terminal's class
                if (p[k] == 4) a.sixel = true;
        }
        return;
    case 't':
        if (parameters(params, p, 3) == 3 && p[0] == 6 && p[1] > 0 && p[2] > 0) {
            a.cellHeight = p[1];
            a.cellWidth = p[2];
        }
        return;
    case 'y':
        if (params.rfind("?2026;", 0) == 0 && parameters(params, p, 2) == 2) a.syncOutput = p[1];
        return;
    case 'S':
        if (!params.empty() && params[0] == '?') return;
        break;
    case 'R':
        // A position report; F1-F4 with modifiers send "1 ; modifier R" (modifier 2 or more).
        if (parameters(params, p, 3) == 2 && !(p[0] == 1 && p[1] >= 2)) {
            a.cursorRow = p[0];
            a.cursorColumn = p[1];
            return;
        }
        break;
    default:
        break;
    }
    input.keystroke = true; // arrows, function keys, and anything else not asked for
}

void finishString(TerminalInput& input) {
    const std::string_view s = input.sequence;
    constexpr auto npos = std::string_view::npos;
    // "_Gi=31;OK": the kitty graphics query's image id and the verdict.
    if (s.rfind("_G", 0) == 0 && s.find("i=31") != npos && s.find(";OK") != npos)
        input.answers.kitty = true;
    // "P1$r0;48:2::1:2:3m": the attributes as DECRQSS reports them, valid (1).
    if (s.rfind("P1$r", 0) == 0 && !s.empty() && s.back() == 'm') {
        if (s.find("48:2") != npos || s.find("48;2") != npos) input.answers.directColour = true;
        if (s.find("48;5") != npos || s.find("48:5") != npos) input.answers.indexedColour = true;
    }
    // "P1+r524742": XTGETTCAP knows RGB (hex of the name); 0 would say it does not.
    if (s.rfind("P1+r524742", 0) == 0) input.answers.rgbCapability = true;
}

void startEscape(TerminalInput& input, int64_t nowMs) {
    input.state = TerminalInput::State::escape;
    input.sequence.clear();
    input.startedMs = nowMs;
}

// Control strings hold backspace to carriage return (0x08-0x0d) and the printable bytes; any
// other control character is not part of one.
bool breaksString(uint8_t byte) {
    return byte < 0x08 || (byte > 0x0d && byte < 0x20 && byte != 0x1b && byte != 0x18 &&
                           byte != 0x1a);
}

void append(TerminalInput& input, uint8_t byte) {
    if (input.sequence.size() < kMaxSequence) input.sequence.push_back(static_cast<char>(byte));
}

void feedByte(TerminalInput& input, uint8_t byte, int64_t nowMs) {
    using State = TerminalInput::State;
    switch (input.state) {
    case State::ground:
        if (byte == 0x1b) {
            startEscape(input, nowMs);
        } else if (byte == 0x1a) {
            input.suspend = true;
        } else {
            input.keystroke = true;
        }
        return;
    case State::escape:
        if (byte == '[') {
            input.state = State::csi;
        } else if (byte == '_' || byte == 'P' || byte == ']' || byte == '^' || byte == 'X') {
            input.state = State::string;
            append(input, byte);
        } else if (byte == 0x1b) {
            input.keystroke = true; // Escape, then something else beginning
            startEscape(input, nowMs);
        } else {
            input.keystroke = true; // Alt+key, or the keypad and function keys' ESC O ...
            input.state = State::ground;
        }
        return;
    case State::csi:
        if (byte >= 0x20 && byte <= 0x3f) {
            append(input, byte);
        } else if (byte >= 0x40 && byte <= 0x7e) {
            input.state = State::ground;
            finishCsi(input, input.sequence, static_cast<char>(byte));
        } else {
            // Not part of a control sequence: whatever came before was not an answer.
            input.keystroke = true;
            input.state = State::ground;
            if (byte == 0x1b) startEscape(input, nowMs);
        }
        return;
    case State::string:
        if (byte == 0x1b) {
            input.state = State::stringEscape;
        } else if (byte == 0x07) { // OSC may end with BEL
            input.state = State::ground;
            finishString(input);
        } else if (byte == 0x18 || byte == 0x1a) { // cancelled
            input.state = State::ground;
        } else if (breaksString(byte)) { // the string broke off; the byte is a key of its own
            input.state = State::ground;
            feedByte(input, byte, nowMs);
        } else {
            append(input, byte);
        }
        return;
    case State::stringEscape:
        if (byte == '\\') {
            input.state = State::ground;
            finishString(input);
        } else { // the string broke off; the escape begins something new
            startEscape(input, nowMs);
            feedByte(input, byte, nowMs);
        }
        return;
    }
}

} // namespace

void feedTerminalInput(TerminalInput& input, const uint8_t* bytes, std::size_t n, int64_t nowMs) {
    if (n == 0) return;
    settleTerminalInput(input, nowMs);
    for (std::size_t k = 0; k < n; ++k) feedByte(input, bytes[k], nowMs);
    input.lastByteMs = nowMs;
}

void settleTerminalInput(TerminalInput& input, int64_t nowMs) {
    using State = TerminalInput::State;
    const int64_t waited = nowMs - input.lastByteMs;
    if (input.state == State::escape && waited >= kLoneEscapeMs) {
        input.keystroke = true;
        input.state = State::ground;
    } else if (input.state != State::ground && input.state != State::escape &&
               waited >= kPartialLimitMs) {
        input.state = State::ground;
    }
}
