/*
 * Wraps the page's WDU object and the browser's frame loop in plain C++ functions, so that callers
 * need no Emscripten header. Text goes out as a pointer that the script side copies with
 * UTF8ToString during the call, and the one string that comes back is copied and freed in param().
 */
#include "platform/web/web_page.hpp"

#include <emscripten.h>

#include <cstdlib>

namespace plat::web::page {

namespace {
// The string is allocated on the C++ heap and belongs to the caller; 0 stands for an absent
// parameter.
EM_JS(char*, js_param, (const char* name), {
  const v = WDU.param(UTF8ToString(name));
  return v === null ? 0 : allocateUTF8(v);
});
EM_JS(void, js_trace, (const char* line), { WDU.trace(UTF8ToString(line)); });
EM_JS(void, js_exit, (int code, const char* message), { WDU.exit(code, UTF8ToString(message)); });
EM_JS(int, js_loading, (), { return WDU.loading(); });
EM_JS(void, js_started, (), { WDU.started(); });
EM_JS(void, js_game_time, (double t, int frame), { WDU.gameTime(t, frame); });
EM_JS(void, js_screenshot, (const char* name), { WDU.downloadCanvas(UTF8ToString(name)); });
EM_JS(double, js_now, (), { return performance.now(); });
EM_JS(void, js_no_webgl, (), { WDU.cannotRun('webgl', 'this browser has no WebGL'); });
EM_JS(void, js_say, (double t, const char* text, int problem), { WDU.say(t, UTF8ToString(text), !!problem); });
// The sum starts from 0 when the page has none yet.
EM_JS(void, js_step_ms, (double ms), { window.gameStepMs = (window.gameStepMs || 0) + ms; });
}  // namespace

std::string param(const char* name) {
  char* v = js_param(name);
  if (!v) return {};
  std::string s = v;
  free(v);
  return s;
}

void trace(const std::string& line) { js_trace(line.c_str()); }
// Only tells the page: unlike the C function of this name, it returns and the program goes on.
void exit(int code, const std::string& message) { js_exit(code, message.c_str()); }
int loading() { return js_loading(); }
void started() { js_started(); }
void game_time(double seconds, int frame) { js_game_time(seconds, frame); }
void download_canvas(const std::string& file) { js_screenshot(file.c_str()); }
double now_ms() { return js_now(); }
void add_step_ms(double ms) { js_step_ms(ms); }
void say(double seconds, const std::string& text, bool problem) { js_say(seconds, text.c_str(), problem ? 1 : 0); }
void cannot_run_without_webgl() { js_no_webgl(); }
// A rate of 0 follows the browser's animation frames; false lets this call return to its caller
// instead of unwinding the stack.
void run_frames(void (*frame)()) { emscripten_set_main_loop(frame, 0, false); }
void stop_frames() { emscripten_cancel_main_loop(); }

}  // namespace plat::web::page
