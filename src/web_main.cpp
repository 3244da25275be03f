// Winter Dress-Up in the browser: the same engine and game on the web backend, driven by the page's animation
// frames. index.html?script=URL plays a script on the fixed step as --script does; its trace goes to
// window.gameTrace and its exit code to window.gameExit.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "boot.hpp"
#include "options.hpp"
#include "engine/scripted_play.hpp"
#include "platform/file_bytes.hpp"
#include "platform/web/web_page.hpp"
#include "platform/web/web_platform.hpp"
#include "simulated_ads.hpp"
#include "web_soak.hpp"

namespace {

using namespace plat::web;

struct App {
  std::unique_ptr<game::App> game;
  plat::web::WebPlatform* platform = nullptr;  // the game's
  eng::Engine* engine = nullptr;
  std::unique_ptr<eng::PlayRun> run;
  std::unique_ptr<soak::WebSoak> soak;
  bool loaded = false;
  bool over = false;
};

App* g_app = nullptr;

void finish_script() {
  App& a = *g_app;
  const eng::PlayResult& r = a.run->result();
  a.game->trace.echo = nullptr;
  page::exit(r.exit_code, r.message);
  a.run.reset();
}

// Fixed steps for about `budget_ms`, or until a picture or files hold them; the step that ends them is drawn.
// False once `step` says the run is over.
template <typename Step>
bool run_steps(App& a, double budget_ms, Step step) {
  const double start = page::now_ms();
  bool going = true;
  for (;;) {
    const bool last = page::now_ms() - start >= budget_ms;
    a.platform->set_draws(last);
    going = step();
    if (last || !going || a.platform->picture_pending() || page::loading() > 0) break;
  }
  a.platform->set_draws(true);
  page::game_time(a.engine->time(), static_cast<int>(a.engine->frame()));
  return going;
}

void frame() {
  App& a = *g_app;
  if (a.over) return;
  if (!a.loaded) {
    // The first scene's images and sounds arrive before its first frame, behind the loading bar.
    a.platform->follow_canvas();
    if (page::loading() > 0) return;
    a.loaded = true;
    page::started();
  }
  if (a.soak) {
    a.platform->deliver();
    // As a script: held while files, a picture or the GPU are on their way, so that the same seed plays the same.
    if (!a.platform->gpu_ready() || a.platform->picture_pending() || page::loading() > 0) return;
    // Steps for most of a frame's time.
    const bool going = run_steps(a, 10, [&a] { return a.soak->advance(1); });
    page::soak_progress(a.soak->game_seconds());
    if (!going) {
      page::soak_done(a.soak->report().dump());
      a.over = true;
      page::stop_frames();
    }
    return;
  }
  if (a.run) {
    a.platform->deliver();
    a.platform->follow_canvas();
    // A picture being encoded holds the run, as the native run writes it within its frame; so do images on their
    // way, so that what a run draws never depends on how fast they arrive, and a lost GPU context.
    if (!a.platform->gpu_ready() || a.platform->picture_pending() || page::loading() > 0) return;
    // As many steps as fit in half a frame.
    if (!run_steps(a, 8, [&a] { return a.run->advance(1); })) finish_script();
    return;
  }
  const double start = page::now_ms();
  if (!a.engine->step(a.platform->poll())) {
    a.over = true;
    page::stop_frames();
    return;
  }
  page::add_step_ms(page::now_ms() - start);
  page::game_time(a.engine->time(), static_cast<int>(a.engine->frame()));
}

int fail(int code, const std::string& message) {
  page::exit(code, message);
  return code;
}


// The page's play script (?script=URL, fetched by the page into /play.script); an exit code when it is wrong.
std::optional<int> read_script(const std::string& url, std::vector<eng::PlayCommand>& commands) {
  const auto text = plat::read_file("/play.script");
  std::string error;
  auto parsed = text ? eng::parse_play_script(*text, error) : std::nullopt;
  if (!parsed) return fail(2, url + ": " + (text ? error : "cannot read the script"));
  commands = std::move(*parsed);
  return std::nullopt;
}

// The page's parameters as the command line's words: ?clock=2024-03-05T13:07:09 as --clock "2024-03-05 13:07:09",
// &scene=NAME, &render=all as --render-all, &ads=ready, &gate=off, ?script=URL as --script (the page fetches it).
std::vector<std::string> page_words() {
  std::vector<std::string> words;
  if (std::string clock = page::param("clock"); !clock.empty()) {
    if (auto t = clock.find('T'); t != std::string::npos) clock[t] = ' ';
    words.insert(words.end(), {"--clock", clock});
  }
  for (const char* name : {"scene", "ads", "script"})
    if (const std::string value = page::param(name); !value.empty()) words.insert(words.end(), {std::string("--") + name, value});
  if (page::param("render") == "all") words.push_back("--render-all");
  // &gate=off: link buttons open at once, as --parental-gate off.
  if (page::param("gate") == "off") words.insert(words.end(), {"--parental-gate", "off"});
  return words;
}

// The stand-in ads network where &ads=, a script or the soak asks for it, its rewards inline (no threads here); none
// otherwise: the game's own service reports no fill.
ads::MakeService ads_service_for(const game::Options& o, bool soak) {
  if (!soak && !game::stand_in_ads(o)) return {};
  return [fills = o.ads_fill.value_or(false), delay = o.script.empty() && !soak ? 1.0 : 0.0](ads::Host host) {
    return std::make_unique<ads::Simulated>(
        std::move(host), ads::SimulatedOptions{.fills = fills, .fill_delay = delay, .listener = ads::listen_inline});
  };
}

void start_script(App& a, std::vector<eng::PlayCommand> commands) {
  eng::PlayHooks hooks;
  hooks.resize = [](int w, int h) { g_app->platform->set_screen_size({w, h}); };
  hooks.screenshot = [](const std::string& file) {
    g_app->engine->screenshot();
    page::download_canvas(file);
    return std::string();
  };
  a.run = std::make_unique<eng::PlayRun>(*a.engine, std::move(commands), std::move(hooks));
}

}  // namespace

int main() {
  g_app = new App;
  App& a = *g_app;
  auto platform = std::make_unique<plat::web::WebPlatform>();
  if (!platform->started()) {
    page::cannot_run_without_webgl();
    return 1;
  }
  a.platform = platform.get();

  game::Options options;
  bool help = false;
  if (auto wrong = game::parse_options(page_words(), options, help)) return fail(2, *wrong);
  std::vector<eng::PlayCommand> commands;
  const std::string script_url = options.script;
  if (!script_url.empty())
    if (auto stop = read_script(script_url, commands)) return *stop;

  // ?soak=MINUTES[&seed=S]: the seeded random player for that long on the fixed step; it reads the trace itself.
  const double soak_minutes = page::param("soak").empty() ? 0 : std::atof(page::param("soak").c_str());
  eng::EngineOptions run_options = game::engine_options(options, "/assets");
  // The soak plays on the fixed step, as a script does.
  if (soak_minutes > 0) {
    run_options.fixed_step = 1.0 / 60.0;
    run_options.settle_background_work = true;
  }
  std::string error;
  a.game = game::boot({.platform = std::move(platform),
                       .engine = run_options,
                       .scene = options.scene,
                       .trace_in_memory = false,
                       .trace_echo =
                           [soak_minutes](const eng::Json& line) {
                             if (soak_minutes <= 0) page::trace(line.dump());
                             else if (g_app->soak) g_app->soak->on_event(line);
                           },
                       // Debug lines reach the console only with ?verbose (as --verbose); problems always.
                       .console =
                           [](double time, const std::string& text, bool problem) {
                             page::say(std::round(time * 1000) / 1000, text, problem);
                           },
                       .settings = {.parental_gate = options.parental_gate},
                       .ads = ads_service_for(options, soak_minutes > 0)},
                      error);
  if (!a.game) return fail(2, error);
  a.engine = a.game->engine.get();
  eng::Engine& engine = *a.engine;
  // The images of the first frame become textures now, so the page fetches and decodes them behind the loading
  // bar; what the scene decodes ahead for later follows during play.
  for (const eng::Renderer::ScreenSprite& s : engine.screen_sprites()) engine.resources().texture(*s.sprite);

  if (!script_url.empty()) start_script(a, std::move(commands));
  if (soak_minutes > 0) {
    const std::string seed = page::param("seed");
    a.soak = std::make_unique<soak::WebSoak>(
        engine, a.game->game, soak_minutes * 60, seed.empty() ? 1 : std::strtoull(seed.c_str(), nullptr, 10),
        soak::WebSoakHooks{.resize = [](plat::Size size) { g_app->platform->set_screen_size(size); },
                           .memory = [] { return soak::PageMemory{page::wasm_heap_kb(), page::js_heap_kb()}; }});
  }
  page::run_frames(frame);
  return 0;
}

// For test drivers: what can be tapped (screen pixels) and one object's state, as the trace has them.
WEB_EXPORT const char* web_touchables() {
  static std::string out;
  out = g_app && g_app->engine ? eng::touchables(*g_app->engine).dump() : "[]";
  return out.c_str();
}

WEB_EXPORT const char* web_dump(const char* name) {
  static std::string out;
  out = g_app && g_app->engine ? eng::dump_object(*g_app->engine, name).dump() : "{}";
  return out.c_str();
}
