#pragma once
// Drawing into the main window without the renderer: the window's own surface, for the frames the game
// shows before its device exists.

#include <cstdint>

struct SDL_Window;

namespace wx {

// Fills the whole client area with the colour and shows it. False, and no effect, without a window or
// when the window has no surface to draw into.
bool ClearWindow(SDL_Window* window, uint8_t red, uint8_t green, uint8_t blue);

} // namespace wx
