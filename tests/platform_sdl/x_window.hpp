#pragma once
// What the X server itself says of a window, away from the tests (Xlib's macros clash with theirs).

#include <SDL.h>

#include <optional>
#include <utility>

// The window's width and height as the X server has them: what is really shown, whatever SDL believes.
// Nullopt when the window is not an X window (or the test was built without Xlib).
std::optional<std::pair<int, int>> x_window_size(SDL_Window* window);
