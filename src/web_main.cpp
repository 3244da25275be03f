// Winter Dress-Up in the browser: the same engine and game on the web backend, driven by the page's animation
// frames. Where tests run, index.html?script=URL plays a script on the fixed step as --script does; its trace goes
// to window.gameTrace and its exit code to window.gameExit.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scripted_play.hpp"
#include "platform/file_bytes.hpp"
#include "platform/web/web_page.hpp"
#include "web_app.hpp"

namespace {

using namespace plat::web;

// The page's play script (fetched by the page into /play.script, or why not into /play.error); an exit code when
// it is wrong.
std::optional<int> read_script(const std::string& url, std::vector<eng::PlayCommand>& commands) {
  const auto text = plat::read_file("/play.script");
  if (!text) {
    const std::string reason = plat::read_file("/play.error").value_or("");
    return web_app::fail(2, url + ": cannot read the script" + (reason.empty() ? "" : " (" + reason + ")"));
  }
  std::string error;
  auto parsed = eng::parse_play_script(*text, error);
  if (!parsed) return web_app::fail(2, url + ": " + error);
  commands = std::move(*parsed);
  return std::nullopt;
}

std::unique_ptr<web_app::FixedRun> script_run(web_app::Page& p, std::vector<eng::PlayCommand> commands) {
  eng::PlayHooks hooks;
  hooks.resize = [&p](int w, int h) { p.platform->set_screen_size({w, h}); };
  hooks.screenshot = [&p](const std::string& file) {
    p.engine->screenshot();
    page::download_canvas(file);
    return std::string();
  };
  auto play = std::make_shared<eng::PlayRun>(*p.engine, std::move(commands), std::move(hooks));
  auto run = std::make_unique<web_app::FixedRun>();
  // As many steps as fit in half a frame.
  run->budget_ms = 8;
  run->step = [play] { return play->advance(1); };
  run->finish = [&p, play] {
    const eng::PlayResult& r = play->result();
    p.app->trace.echo = nullptr;
    page::exit(r.exit_code, r.message);
    // After the script the game goes on live.
    return true;
  };
  return run;
}

}  // namespace

int main() {
  game::Options options;
  bool help = false;
  if (auto wrong = game::parse_options(web_app::page_words(), options, help)) return web_app::fail(2, *wrong);
  std::vector<eng::PlayCommand> commands;
  if (!options.script.empty())
    if (auto stop = read_script(options.script, commands)) return *stop;

  const bool scripted = !options.script.empty();
  web_app::Page* p = web_app::start({.options = options, .trace_echo = [](const eng::Json& line) {
    page::trace(line.dump());
  }});
  if (!p) return 2;
  if (scripted) p->run = script_run(*p, std::move(commands));
  web_app::run_frames();
  return 0;
}
