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

void pushEvent(TerminalInput& input, const InputEvent& event) {
    if (input.events.size() >= kMaxEvents) input.events.pop_front();
    input.events.push_back(event);
}

void pushKey(TerminalInput& input, InputKey key) {
    InputEvent event;
    event.key = key;
    pushEvent(input, event);
}

// Explore mode's key for a byte typed on its own.
InputKey keyOfByte(uint8_t byte) {
    switch (byte) {
    case ' ':
        return InputKey::pause;
    case '[':
        return InputKey::slower;
    case ']':
        return InputKey::faster;
    case '0':
        return InputKey::normal;
    case 'm':
    case 'M':
        return InputKey::mapping;
    case 'o':
    case 'O':
        return InputKey::outline;
    case 'r':
    case 'R':
        return InputKey::restart;
    case 'q':
    case 'Q':
        return InputKey::end;
    default:
        return InputKey::none;
    }
}

// "<button;column;row" with M (pressed or moved) or m (released): buttons 0-2, +32 for a
// move, 64 and 65 the wheel turned up and down.
void finishMouse(TerminalInput& input, std::string_view params, bool released) {
    int p[3];
    if (parameters(params, p, 3) != 3) return;
    const int button = p[0];
    InputEvent event;
    if (button >= 64) {
        if (released) return;
        event.kind = InputEvent::Kind::wheel;
        event.dy = (button & 1) ? -1 : 1;
    } else if (released) {
        if (!input.mouseDown) return;
        input.mouseDown = false;
        event.kind = InputEvent::Kind::pointerUp;
    } else if (button & 32) {
        if (!input.mouseDown) return;
        event.kind = InputEvent::Kind::drag;
        event.dx = p[1] - input.mouseColumn;
        event.dy = p[2] - input.mouseRow;
        if (event.dx == 0 && event.dy == 0) return;
    } else {
        input.mouseDown = true;
        event.kind = InputEvent::Kind::pointerDown;
    }
    input.mouseColumn = p[1];
    input.mouseRow = p[2];
    pushEvent(input, event);
}

// A finished control sequence: params holds what came between "[" and the final byte.
void finishCsi(TerminalInput& input, std::string_view params, char final) {
    TerminalAnswers& a = input.answers;
    int p[32];
    if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
        finishMouse(input, params.substr(1), final == 'm');
        return;
    }
    switch (final) {
    case '~':
        // Ctrl+F5 and Ctrl+F7, as xterm and its followers send them: the capture keys.
        if (params == "15;5") {
            input.captureKeys.push_back(InputKey::screenshot);
            if (input.captureKeys.size() > kMaxEvents) input.captureKeys.pop_front();
            return;
        }
        if (params == "18;5") {
            input.captureKeys.push_back(InputKey::recording);
            if (input.captureKeys.size() > kMaxEvents) input.captureKeys.pop_front();
            return;
        }
        break;
    case 'C':
        pushKey(input, InputKey::forward);
        break;
    case 'D':
        pushKey(input, InputKey::back);
        break;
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
    if (final != 'C' && final != 'D') pushKey(input, InputKey::none);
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
        } else if (byte == 0x03) { // Ctrl+C ends explore mode as it ends the demo
            InputEvent quit;
            quit.kind = InputEvent::Kind::quit;
            pushEvent(input, quit);
            input.keystroke = true;
        } else {
            pushKey(input, keyOfByte(byte));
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
            pushKey(input, InputKey::end);
            input.keystroke = true; // Escape, then something else beginning
            startEscape(input, nowMs);
        } else {
            pushKey(input, InputKey::none);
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
        pushKey(input, InputKey::end);
        input.keystroke = true;
        input.state = State::ground;
    } else if (input.state != State::ground && input.state != State::escape &&
               waited >= kPartialLimitMs) {
        input.state = State::ground;
    }
}
