/*
 * Sorts keydown events into keystrokes that end the demo, keys that steer explore mode and keys
 * that capture, by comparing the physical key's code with fixed names. The three public functions
 * keep no state and their answers do not overlap: a capture combination is refused by the other
 * two.
 */
#include "platform/web/web_keys.h"

#include <array>

namespace {

// Keys that produce no keystroke of their own, or that belong to the browser and the
// desktop around it.
constexpr std::array<std::string_view, 22> kNotKeystrokes = {
    "",         "Unidentified", "ShiftLeft",  "ShiftRight", "ControlLeft", "ControlRight",
    "AltLeft",  "AltRight",     "MetaLeft",   "MetaRight",  "OSLeft",      "OSRight",
    "CapsLock", "NumLock",      "ScrollLock", "Pause",      "PrintScreen", "ContextMenu",
    "Fn",       "FnLock",       "AltGraph",   "Hyper",
};

bool isFunctionKey(std::string_view code) {
    // "F1" .. "F12"; F13 and beyond are ordinary keys on the few keyboards that have them.
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return false;
    int n = 0;
    // Builds the number digit by digit: "F10" gives 1, then 10. "F13" gives 13 and fails the range
    // below, and "Fn" stops at its letter.
    for (const char c : code.substr(1)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12;
}

} // namespace

bool isDemoKeystroke(const WebKey& key) {
    if (key.ctrl || key.alt || key.meta) return false;
    for (const std::string_view name : kNotKeystrokes)
        if (key.code == name) return false;
    // A code found in neither list counts as a keystroke, so a key unknown here ends the demo.
    return !isFunctionKey(key.code);
}

InputKey exploreKeyFor(const WebKey& key) {
    if (key.ctrl || key.alt || key.meta) return InputKey::none;
    struct Named {
        std::string_view code;
        InputKey key;
    };
    // The codes name positions on the keyboard, so another layout's letters do not move these
    // keys.
    static constexpr std::array<Named, 12> kKeys = {{
        {"Space", InputKey::pause},
        {"ArrowRight", InputKey::forward},
        {"ArrowLeft", InputKey::back},
        {"BracketLeft", InputKey::slower},
        {"BracketRight", InputKey::faster},
        {"Digit0", InputKey::normal},
        {"Numpad0", InputKey::normal},
        {"KeyM", InputKey::mapping},
        {"KeyO", InputKey::outline},
        {"KeyR", InputKey::restart},
        {"Escape", InputKey::end},
        {"KeyQ", InputKey::end},
    }};
    for (const Named& named : kKeys)
        if (key.code == named.code) return named.key;
    return InputKey::none;
}

InputKey captureKeyFor(const WebKey& key) {
    // Print Screen counts with or without modifiers; the others need Ctrl, while Alt and Meta are
    // not looked at.
    if (key.code == "PrintScreen" || (key.ctrl && key.code == "F5")) return InputKey::screenshot;
    if (key.ctrl && key.code == "F7") return InputKey::recording;
    if (key.ctrl && key.code == "F6") return InputKey::look;
    return InputKey::none;
}
