// The soak's page: the seeded player (web_soak.hpp) plays the browser game on the fixed step for
// ?soak=MINUTES[&seed=S] of game time and leaves its report in window.gameSoakReport. A build of its own, beside
// the game's site and never part of it (scripts/web writes it to build/web-soak).

#include <emscripten.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/web/web_page.hpp"
#include "web_app.hpp"
#include "web_soak.hpp"

namespace {

using namespace plat::web;

// The wasm heap in use is what malloc holds; the JS heap's is the page's after a collection.
EM_JS(double, js_heap_kb, (), {
  // Two collections where the browser lets the page ask (Chromium's --expose-gc): one leaves the reading noisy.
  if (typeof gc === 'function') {
    gc();
    gc();
  }
  return performance.memory ? performance.memory.usedJSHeapSize / 1024 : 0;
});
EM_JS(void, js_progress, (double seconds), { window.gameSoakSeconds = seconds; });
EM_JS(void, js_done, (const char* report), { window.gameSoakReport = UTF8ToString(report); });
// The link buttons' pages and the pictures' downloads are counted, not opened or saved: a test browser's own
// window shows them (WebKitGTK's MiniBrowser lists every download above the page until the page has no height left,
// and then its animation frames stop).
EM_JS(void, js_count_links, (), {
  window.gameOpened = 0;
  window.gameDownloads = 0;
  WDU.openUrl = () => { ++window.gameOpened; };
  WDU.download = () => { ++window.gameDownloads; };
});

std::unique_ptr<soak::WebSoak> g_soak;

}  // namespace

int main() {
  game::Options options;
  bool help = false;
  if (auto wrong = game::parse_options(web_app::page_words(), options, help)) return web_app::fail(2, *wrong);
  const double minutes = std::atof(page::param("soak").c_str());
  if (!(minutes > 0)) return web_app::fail(2, "?soak=MINUTES: how long to play, in game minutes");
  const std::string seed = page::param("seed");

  web_app::Page* p = web_app::start({.options = options,
                                     .fixed_step = true,
                                     .stand_in_ads = true,
                                     .trace_echo = [](const eng::Json& line) {
                                       if (g_soak) g_soak->on_event(line);
                                     }});
  if (!p) return 2;
  js_count_links();
  g_soak = std::make_unique<soak::WebSoak>(
      *p->engine, p->app->game, minutes * 60, seed.empty() ? 1 : std::strtoull(seed.c_str(), nullptr, 10),
      soak::WebSoakHooks{.resize = [p](plat::Size size) { p->platform->set_screen_size(size); },
                         .memory = [] {
                           return soak::PageMemory{static_cast<long>(mallinfo().uordblks / 1024),
                                                   static_cast<long>(js_heap_kb())};
                         }});
  auto run = std::make_unique<web_app::FixedRun>();
  // Steps for most of a frame's time; the player sets the screen's size.
  run->budget_ms = 10;
  run->follows_canvas = false;
  run->step = [] { return g_soak->advance(1); };
  run->after = [] { js_progress(g_soak->game_seconds()); };
  run->finish = [] {
    js_done(g_soak->report().dump().c_str());
    return false;
  };
  p->run = std::move(run);
  web_app::run_frames();
  return 0;
}
