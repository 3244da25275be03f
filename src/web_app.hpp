#pragma once
// The game on the browser's page, for the browser's mains (the game's and the soak tool's page): the page's
// parameters as the command line's words, the game booted behind the loading bar, and the animation-frame loop
// that plays it live or lets a run play it on the fixed step (a play script, the soak's player).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boot.hpp"
#include "options.hpp"
#include "platform/web/web_platform.hpp"

namespace web_app {

// A run that plays the game itself on the fixed step, some steps each animation frame; the page holds it while
// files, a picture or the GPU are on their way, so that what it plays never depends on how fast they come.
struct FixedRun {
  double budget_ms = 8;          // of each animation frame
  bool follows_canvas = true;    // false where the run sets the screen's size itself
  std::function<bool()> step;    // one step; false once the run is over
  std::function<void()> after;   // after each frame's steps (may be empty)
  std::function<bool()> finish;  // once over: true to go on live, false to stop
};

struct Page {
  std::unique_ptr<game::App> app;
  plat::web::WebPlatform* platform = nullptr;
  eng::Engine* engine = nullptr;
  std::unique_ptr<FixedRun> run;
};

// The page's parameters as the command line's words (?clock=2024-03-05T13:07:09 as --clock "2024-03-05 13:07:09",
// &scene=NAME, &render=all, &ads=ready, &gate=off, ?script=URL); the page lets them through only where tests run.
std::vector<std::string> page_words();

// Says why the game stops before it starts (the page's failure page) and gives the exit code back.
int fail(int code, const std::string& message);

struct StartDef {
  game::Options options;
  bool fixed_step = false;                                // as a script plays, for a run that is no script
  bool stand_in_ads = false;                              // the stand-in ads network even without &ads= or a script
  std::function<void(const eng::Json& line)> trace_echo;  // every trace line
};

// The game booted into its first scene, its first frame's images asked for; null when it cannot start (said).
Page* start(StartDef def);

// Plays the page on every animation frame from now on.
void run_frames();

}  // namespace web_app
