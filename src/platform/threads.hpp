#pragma once
// Whether this platform runs threads of the game's own. The browser build has none: work that would run on a
// thread runs on the main thread instead, and the browser does the slow part (decoding, encoding) off it.

namespace plat {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace plat
