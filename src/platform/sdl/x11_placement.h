#pragma once

struct SDL_Window;
struct SDL_Rect;

// On an X display without a window manager nobody answers SDL's request for full screen (or
// for its end): the X window keeps its old size while SDL draws for the new one. There the
// window is moved and sized to what SDL takes it to be in full screen, the whole display, and
// to windowed otherwise. With a window manager, or elsewhere than X, nothing is done.
void placeWithoutWindowManager(SDL_Window* window, const SDL_Rect& windowed);
