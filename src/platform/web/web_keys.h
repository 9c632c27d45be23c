#pragma once

#include <string_view>

#include "platform/platform.h"

// One keydown event of the page, as the browser reports it: the physical key's code
// ("KeyA", "Space", "ShiftLeft", "F5", ...) and the modifiers held.
struct WebKey {
    std::string_view code;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// Whether the key is a keystroke that ends the demo, as a key that puts a character or code
// into the BIOS keyboard buffer does on a DOS PC. Not keystrokes, so that they keep
// their meaning to the browser: modifiers and lock keys alone, F1 to F12, and anything
// pressed with Ctrl, Alt or Meta (reload, zoom, full screen, switching tabs).
bool isDemoKeystroke(const WebKey& key);

// The key's meaning in explore mode, by its physical code: Space, the arrows Right and Left,
// [ and ], 0, M, O, R, Esc and Q. With Ctrl, Alt or Meta held it is the browser's: none.
InputKey exploreKeyFor(const WebKey& key);

// The capture keys, as in the window: Ctrl+F5 and Print Screen the screenshot key, Ctrl+F7
// the recording key; none for every other key.
InputKey captureKeyFor(const WebKey& key);
