/*
 * Turns command-line words into Options, and Options into the engine's settings. parse_options
 * hands eng::parse_command_line a table of flags and setters; each setter writes straight into the
 * caller's Options and returns whether it accepts the value. engine_options takes the filled
 * Options afterwards and relies on the checks made while parsing.
 */
#include "options.hpp"

#include <cstdio>

#include "engine/command_line.hpp"

namespace game {

const char* const kUsage =
    "usage: winter-dress-up [--size WxH] [--fullscreen] [--renderer auto|gpu|software]\n"
    "                       [--headless] [--render-all] [--script FILE] [--trace OUT.jsonl]\n"
    "                       [--clock \"YYYY-MM-DD HH:MM:SS\"] [--data-dir DIR] [--scene NAME]\n"
    "                       [--assets DIR] [--extra-assets DIR] [--ads ready|empty] [--exit-after-first-frame]\n"
    "                       [--verbose] [--parental-gate on|off]\n";

namespace {

bool parse_size(const std::string& s, int& w, int& h) {
  char x = 0, tail = 0;
  // Exactly three conversions must succeed: "1280x720" gives 3, "1280x" only 2, and "1280x720p"
  // gives 4 because the tail catches the extra letter. The sides are stored before their range is
  // checked, so a refused size still changes w and h.
  return std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &tail) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0 &&
         w <= kMaxScreenSide && h <= kMaxScreenSide;
}

}  // namespace

std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& a, bool& help) {
  // The returned setter holds a reference to the field itself, so `a` must outlive the table. It
  // accepts any text.
  auto store = [](std::string& field) { return [&field](const std::string& v) { field = v; return true; }; };
  const eng::CommandLineOption options[] = {
      {"--size", nullptr, [&](const std::string& v) { return parse_size(v, a.width, a.height); },
       "WxH, each side at most 8192, e.g. 1280x720"},
      {"--fullscreen", &a.fullscreen},
      {"--headless", &a.headless},
      {"--exit-after-first-frame", &a.exit_after_first_frame},
      {"--verbose", &a.verbose},
      {"--render-all", &a.render_all},
      {"--renderer", nullptr, [&](const std::string& v) {
         // Stored before it is checked: after an error the Options may hold the refused value and
         // should not be used.
         a.renderer = v;
         return v == "auto" || v == "gpu" || v == "software";
       }, "auto, gpu or software"},
      {"--script", nullptr, store(a.script), "a file"},
      {"--trace", nullptr, store(a.trace), "a file"},
      {"--clock", nullptr, [&](const std::string& v) {
         a.clock = v;
         return eng::parse_time(v).has_value();
       }, "a local time like \"2024-03-05 13:07:09\""},
      {"--data-dir", nullptr, store(a.data_dir), "a folder"},
      {"--scene", nullptr, store(a.scene), "a scene name"},
      {"--assets", nullptr, store(a.assets), "a folder"},
      {"--extra-assets", nullptr, [&](const std::string& v) { a.extra_assets.push_back(v); return true; }, "a folder"},
      {"--parental-gate", nullptr, [&](const std::string& v) {
         a.parental_gate = v == "on";
         return v == "on" || v == "off";
       }, "on or off"},
      {"--ads", nullptr, [&](const std::string& v) {
         a.ads_fill = v == "ready";
         return v == "ready" || v == "empty";
       }, "ready or empty"},
  };
  return eng::parse_command_line(options, args, help);
}

eng::EngineOptions engine_options(const Options& a, const std::string& assets) {
  eng::EngineOptions options;
  options.assets = a.assets.empty() ? assets : a.assets;
  options.extra_roots = a.extra_assets;
  options.data_dir = a.data_dir;
  // Without --clock the engine's own default stays in place.
  if (!a.clock.empty()) options.clock = eng::parse_time(a.clock);
  // A played script runs on the fixed step; a window follows the real clock.
  options.fixed_step = (a.headless || !a.script.empty()) ? 1.0 / 60.0 : 0.0;
  // ... and writes the picture within its frame, so that its trace is the same every run; a window never waits.
  options.settle_background_work = options.fixed_step > 0;
  // Every frame drawn even when it looks as the last (timing the renderer).
  options.draw_unchanged_frames = a.render_all;
  return options;
}

}  // namespace game
