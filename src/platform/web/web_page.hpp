#pragma once
// The page around the browser game (site/shell.js), as the browser's main needs it: the address's parameters,
// the trace and the exit code for test drivers, the loading bar, the console, a download of the canvas, the
// animation-frame loop. Only this and the rest of the web backend touch the browser.

#include <string>

// A function the page's scripts call by name (listed in the link's exported functions).
#define WEB_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace plat::web::page {

// The address's parameter ("script" of ?script=URL); empty when absent.
std::string param(const char* name);
// A trace line, appended to window.gameTrace.
void trace(const std::string& line);
// The end of a play script, or the game stopping before it starts (the page says why): window.gameExit and
// window.gameExitMessage.
void exit(int code, const std::string& message);
// Files the page is still fetching (the first scene's, or images on their way).
int loading();
// The first frame is ready: the loading bar goes.
void started();
// The game time and frame, for test drivers.
void game_time(double seconds, int frame);
// The canvas as a download named `file`.
void download_canvas(const std::string& file);
// Milliseconds on the page's clock.
double now_ms();
// The main thread's time in a frame of the game, summed for the benchmark.
void add_step_ms(double ms);
// A console line: a debug line, or a problem (shown always).
void say(double seconds, const std::string& text, bool problem);
// The page's picture and sentence for a browser that cannot run the game.
void cannot_run_without_webgl();
// Calls `frame` on every animation frame, until stop_frames().
void run_frames(void (*frame)());
void stop_frames();

}  // namespace plat::web::page
