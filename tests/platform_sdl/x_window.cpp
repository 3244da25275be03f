/*
 * Reaches through SDL to the window's X display and handle and asks Xlib for its attributes;
 * without PLATFORM_SDL_TEST_X11 only a stub is built.
 */
#include "x_window.hpp"

#ifdef PLATFORM_SDL_TEST_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

std::optional<std::pair<int, int>> x_window_size(SDL_Window* window) {
#ifdef PLATFORM_SDL_TEST_X11
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it must be set before the call below.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  // Waits until the server has handled the requests already sent on this connection, such as a
  // resize; False keeps the queued events.
  XSync(info.info.x11.display, False);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return std::nullopt;
  return std::pair{attributes.width, attributes.height};
#else
  (void)window;
  return std::nullopt;
#endif
}
