// Winter Dress-Up in the browser: the same engine and game on the web backend, driven by the page's animation
// frames. index.html?script=URL plays a script on the fixed step as --script does; its trace goes to
// window.gameTrace and its exit code to window.gameExit.

#include <emscripten.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/engine.hpp"
#include "engine/scripted_play.hpp"
#include "game.hpp"
#include "platform/web/web_platform.hpp"
#include "web_soak.hpp"

namespace {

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
// The main thread's time in the game's frame (the engine and its WebGL calls), for the benchmark.
EM_JS(void, js_step_ms, (double ms), { window.gameStepMs = (window.gameStepMs || 0) + ms; });
// The page's JS heap in use, in KiB, after a collection where the browser lets the page ask for one.
EM_JS(double, js_heap_kb, (), {
  if (typeof gc === 'function') {
    gc();
    gc();
  }
  return performance.memory ? performance.memory.usedJSHeapSize / 1024 : 0;
});
EM_JS(void, js_soak_done, (const char* report), { window.gameSoakReport = UTF8ToString(report); });
EM_JS(void, js_soak_progress, (double seconds), { window.gameSoakSeconds = seconds; });

std::string param(const char* name) {
  char* v = js_param(name);
  if (!v) return {};
  std::string s = v;
  free(v);
  return s;
}

struct App {
  std::unique_ptr<plat::web::WebPlatform> platform;
  game::Game game;
  eng::Trace trace;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<eng::PlayRun> run;
  std::unique_ptr<soak::WebSoak> soak;
  bool loaded = false;
  bool over = false;
};

App* g_app = nullptr;

void finish_script() {
  App& a = *g_app;
  const eng::PlayResult& r = a.run->result();
  a.trace.echo = nullptr;
  js_exit(r.exit_code, r.message.c_str());
  a.run.reset();
}

void frame() {
  App& a = *g_app;
  if (a.over) return;
  if (!a.loaded) {
    // The first scene's images and sounds arrive before its first frame, behind the loading bar.
    a.platform->follow_canvas();
    if (js_loading() > 0) return;
    a.loaded = true;
    js_started();
  }
  if (a.soak) {
    a.platform->deliver();
    // As a script: held while files, a picture or the GPU are on their way, so that the same seed plays the same.
    if (!a.platform->gpu_ready() || a.platform->picture_pending() || js_loading() > 0) return;
    const double start = js_now();
    bool going = true;
    for (;;) {
      // Steps for most of a frame's time; the one that ends them is drawn.
      const bool last = js_now() - start >= 10;
      a.platform->set_draws(last);
      going = a.soak->advance(1);
      if (last || !going || a.platform->picture_pending() || js_loading() > 0) break;
    }
    a.platform->set_draws(true);
    js_game_time(a.engine->time(), static_cast<int>(a.engine->frame()));
    js_soak_progress(a.soak->game_seconds());
    if (!going) {
      js_soak_done(a.soak->report().dump().c_str());
      a.over = true;
      emscripten_cancel_main_loop();
    }
    return;
  }
  if (a.run) {
    a.platform->deliver();
    a.platform->follow_canvas();
    // A picture being encoded holds the run, as the native run writes it within its frame; so do images on their
    // way, so that what a run draws never depends on how fast they arrive, and a lost GPU context.
    if (!a.platform->gpu_ready() || a.platform->picture_pending() || js_loading() > 0) return;
    const double start = js_now();
    bool going = true;
    for (;;) {
      // As many steps as fit in half a frame; the one that ends them is drawn.
      const bool last = js_now() - start >= 8;
      a.platform->set_draws(last);
      going = a.run->advance(1);
      if (last || !going || a.platform->picture_pending() || js_loading() > 0) break;
    }
    a.platform->set_draws(true);
    js_game_time(a.engine->time(), static_cast<int>(a.engine->frame()));
    if (!going) finish_script();
    return;
  }
  const double start = js_now();
  if (!a.engine->step(a.platform->poll())) {
    a.over = true;
    emscripten_cancel_main_loop();
    return;
  }
  js_step_ms(js_now() - start);
  js_game_time(a.engine->time(), static_cast<int>(a.engine->frame()));
}

int fail(int code, const std::string& message) {
  js_exit(code, message.c_str());
  return code;
}


// The page's play script (?script=URL, fetched by the page into /play.script); an exit code when it is wrong.
std::optional<int> read_script(const std::string& url, std::vector<eng::PlayCommand>& commands) {
  std::ifstream in("/play.script");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto parsed = eng::parse_play_script(text.str(), error);
  if (!in || !parsed) return fail(2, url + ": " + (in ? error : "cannot read the script"));
  commands = std::move(*parsed);
  return std::nullopt;
}

// The engine's options from the page's parameters; an exit code when one is wrong.
std::optional<int> engine_options(bool scripted, eng::EngineOptions& options) {
  options.assets = "/assets";
  const std::string clock = param("clock");
  if (!clock.empty()) {
    std::string spaced = clock;
    if (auto t = spaced.find('T'); t != std::string::npos) spaced[t] = ' ';
    options.clock = eng::parse_time(spaced);
    if (!options.clock) return fail(2, "clock takes a local time like 2024-03-05T13:07:09");
  }
  options.fixed_step = scripted ? 1.0 / 60.0 : 0.0;
  options.settle_background_work = options.fixed_step > 0;
  // &render=all: every frame drawn even when it looks as the last (timing the renderer), as --render-all.
  options.draw_unchanged_frames = param("render") == "all";
  return std::nullopt;
}

void start_script(App& a, std::vector<eng::PlayCommand> commands) {
  eng::PlayHooks hooks;
  hooks.resize = [](int w, int h) { g_app->platform->set_screen_size({w, h}); };
  hooks.screenshot = [](const std::string& file) {
    g_app->engine->screenshot();
    js_screenshot(file.c_str());
    return std::string();
  };
  a.run = std::make_unique<eng::PlayRun>(*a.engine, std::move(commands), std::move(hooks));
}

}  // namespace

int main() {
  g_app = new App;
  App& a = *g_app;
  a.platform = std::make_unique<plat::web::WebPlatform>();
  if (!a.platform->started()) {
    js_no_webgl();
    return 1;
  }

  std::vector<eng::PlayCommand> commands;
  const std::string script_url = param("script");
  if (!script_url.empty())
    if (auto stop = read_script(script_url, commands)) return *stop;

  a.trace.keep_in_memory = false;
  a.trace.echo = [](const eng::Json& line) { js_trace(line.dump().c_str()); };
  // ?soak=MINUTES[&seed=S]: the seeded random player for that long on the fixed step.
  const double soak_minutes = param("soak").empty() ? 0 : std::atof(param("soak").c_str());
  if (soak_minutes > 0) {
    a.trace.echo = [](const eng::Json& line) {
      if (g_app->soak) g_app->soak->on_event(line);
    };
  }
  eng::EngineOptions options;
  if (auto stop = engine_options(!script_url.empty() || soak_minutes > 0, options)) return *stop;

  // &gate=off: link buttons open at once, as --parental-gate off.
  a.game.state().settings.parental_gate = param("gate") != "off";
  a.engine = std::make_unique<eng::Engine>(*a.platform, a.game.registry(), options, a.trace);
  eng::Engine& engine = *a.engine;
  a.game.attach(engine);
  // Debug lines reach the console only with ?verbose (as --verbose); problems always.
  engine.console = [&engine](const std::string& text, bool problem) {
    js_say(std::round(engine.time() * 1000) / 1000, text.c_str(), problem ? 1 : 0);
  };
  if (param("ads") == "ready") engine.commands["ads"]({"ready"});

  const std::string scene = param("scene").empty() ? "Title" : param("scene");
  if (!engine.boot(scene)) return fail(2, "no scene named " + scene);
  // The images of the first frame become textures now, so the page fetches and decodes them behind the loading
  // bar; what the scene decodes ahead for later follows during play.
  for (const eng::Renderer::ScreenSprite& s : engine.screen_sprites()) engine.resources().texture(*s.sprite);

  if (!script_url.empty()) start_script(a, std::move(commands));
  if (soak_minutes > 0) {
    const std::uint64_t seed = param("seed").empty() ? 1 : std::strtoull(param("seed").c_str(), nullptr, 10);
    a.soak = std::make_unique<soak::WebSoak>(engine, a.game, soak_minutes * 60, seed, soak::WebSoakHooks{
        .resize = [](plat::Size size) { g_app->platform->set_screen_size(size); },
        .memory = [] {
          return soak::PageMemory{static_cast<long>(mallinfo().uordblks / 1024), static_cast<long>(js_heap_kb())};
        }});
  }
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}

// For test drivers: what can be tapped (screen pixels) and one object's state, as the trace has them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_touchables() {
  static std::string out;
  out = g_app && g_app->engine ? eng::touchables(*g_app->engine).dump() : "[]";
  return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_dump(const char* name) {
  static std::string out;
  out = g_app && g_app->engine ? eng::dump_object(*g_app->engine, name).dump() : "{}";
  return out.c_str();
}
