#include "web_app.hpp"

#include <cmath>

#include "engine/jobs.hpp"
#include "engine/scripted_play.hpp"
#include "platform/web/web_page.hpp"
#include "simulated_ads.hpp"

namespace web_app {

using namespace plat::web;

Page* g_page = nullptr;

namespace {

bool g_loaded = false, g_over = false;

// Fixed steps for about `budget_ms`, or until a picture or files hold them; the step that ends them is drawn.
// False once the run is over.
bool run_steps(Page& p, FixedRun& run) {
  const double start = page::now_ms();
  bool going = true;
  for (;;) {
    const bool last = page::now_ms() - start >= run.budget_ms;
    p.platform->set_draws(last);
    going = run.step();
    if (last || !going || p.platform->picture_pending() || page::loading() > 0) break;
  }
  p.platform->set_draws(true);
  page::game_time(p.engine->time(), static_cast<int>(p.engine->frame()));
  return going;
}

void stop() {
  g_over = true;
  page::stop_frames();
}

void frame() {
  Page& p = *g_page;
  if (g_over) return;
  if (!g_loaded) {
    // The first scene's images and sounds arrive before its first frame, behind the loading bar.
    p.platform->follow_canvas();
    if (page::loading() > 0) return;
    g_loaded = true;
    page::started();
  }
  if (p.run) {
    FixedRun& run = *p.run;
    p.platform->deliver();
    if (run.follows_canvas) p.platform->follow_canvas();
    // A picture being encoded holds the run, as the native run writes it within its frame; so do images on their
    // way and a lost GPU context.
    if (!p.platform->gpu_ready() || p.platform->picture_pending() || page::loading() > 0) return;
    const bool going = run_steps(p, run);
    if (run.after) run.after();
    if (going) return;
    const bool live = run.finish();
    p.run.reset();
    if (!live) stop();
    return;
  }
  const double start = page::now_ms();
  if (!p.engine->step(p.platform->poll())) return stop();
  page::add_step_ms(page::now_ms() - start);
  page::game_time(p.engine->time(), static_cast<int>(p.engine->frame()));
}

// The stand-in ads network where &ads=, a script or the soak asks for it, its rewards inline (no threads here); none
// otherwise: the game's own service reports no fill.
ads::MakeService ads_service_for(const game::Options& o, bool stand_in) {
  if (!stand_in && !game::stand_in_ads(o)) return {};
  return [fills = o.ads_fill.value_or(false), delay = o.script.empty() && !stand_in ? 1.0 : 0.0](ads::Host host) {
    return std::make_unique<ads::Simulated>(
        std::move(host), ads::SimulatedOptions{.fills = fills, .fill_delay = delay, .listener = ads::listen_inline});
  };
}

}  // namespace

std::vector<std::string> page_words() {
  std::vector<std::string> words;
  if (std::string clock = page::param("clock"); !clock.empty()) {
    if (auto t = clock.find('T'); t != std::string::npos) clock[t] = ' ';
    words.insert(words.end(), {"--clock", clock});
  }
  for (const char* name : {"scene", "ads", "script"})
    if (const std::string value = page::param(name); !value.empty())
      words.insert(words.end(), {std::string("--") + name, value});
  if (page::param("render") == "all") words.push_back("--render-all");
  // &gate=off: link buttons open at once, as --parental-gate off.
  if (page::param("gate") == "off") words.insert(words.end(), {"--parental-gate", "off"});
  return words;
}

int fail(int code, const std::string& message) {
  page::exit(code, message);
  return code;
}

Page* start(StartDef def) {
  auto platform = std::make_unique<WebPlatform>();
  if (!platform->started()) {
    page::cannot_run_without_webgl();
    return nullptr;
  }
  auto p = std::make_unique<Page>();
  p->platform = platform.get();
  eng::EngineOptions engine = game::engine_options(def.options, "/assets");
  if (def.fixed_step) {
    engine.fixed_step = 1.0 / 60.0;
    engine.settle_background_work = true;
  }
  std::string error;
  p->app = game::boot({.platform = std::move(platform),
                       .jobs = std::make_unique<eng::InlineJobs>(),
                       .engine = engine,
                       .scene = def.options.scene,
                       .trace_in_memory = false,
                       .trace_echo = std::move(def.trace_echo),
                       // Debug lines reach the console only with ?verbose (as --verbose); problems always.
                       .console =
                           [](double time, const std::string& text, bool problem) {
                             page::say(std::round(time * 1000) / 1000, text, problem);
                           },
                       .settings = {.parental_gate = def.options.parental_gate},
                       .ads = ads_service_for(def.options, def.stand_in_ads)},
                      error);
  if (!p->app) {
    fail(2, error);
    return nullptr;
  }
  p->engine = p->app->engine.get();
  // The images of the first frame become textures now, so the page fetches and decodes them behind the loading
  // bar; what the scene decodes ahead for later follows during play.
  for (const eng::Renderer::ScreenSprite& s : p->engine->screen_sprites()) p->engine->resources().texture(*s.sprite);
  g_page = p.release();
  return g_page;
}

void run_frames() { page::run_frames(frame); }

}  // namespace web_app

// For test drivers: what can be tapped (screen pixels) and one object's state, as the trace has them.
WEB_EXPORT const char* web_touchables() {
  static std::string out;
  out = web_app::g_page ? eng::touchables(*web_app::g_page->engine).dump() : "[]";
  return out.c_str();
}

WEB_EXPORT const char* web_dump(const char* name) {
  static std::string out;
  out = web_app::g_page ? eng::dump_object(*web_app::g_page->engine, name).dump() : "{}";
  return out.c_str();
}
