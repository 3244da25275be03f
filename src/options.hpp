#pragma once
// The game's start-up options, read by one parser for both mains: the desktop's command line, and the browser
// page's address parameters, which the browser's main turns into the same words (?clock=... as --clock ...).

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace game {

struct Options {
  int width = 1280, height = 720;
  bool fullscreen = false, headless = false, render_all = false, exit_after_first_frame = false, verbose = false;
  // --ads: a stand-in ads network whose loads fill (ready) or fail (empty); none given, no ads network.
  std::optional<bool> ads_fill;
  bool parental_gate = true;  // a grown-ups' question before a link leaves the game
  std::string renderer = "auto", script, trace, clock, data_dir, scene = "Title", assets;
  std::vector<std::string> extra_assets;
};

// The largest side --size takes: a screen's picture is drawn and read back whole (at 8192x8192, 256 MB a copy),
// and GPUs hold textures of 8192 a side or more.
inline constexpr int kMaxScreenSide = 8192;

// What `--help` prints.
extern const char* const kUsage;

// Reads the options into `o`. Returns why when one is wrong ("unknown option --x", "--size takes WxH, e.g.
// 1280x720"); `help` is set when they ask for the usage.
std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& o, bool& help);

// Whether the run plays on a stand-in ads network (--ads, or a play script, whose "ads" and "reward" drive it) rather
// than on the game's own service, which has none.
inline bool stand_in_ads(const Options& o) { return o.ads_fill.has_value() || !o.script.empty(); }

// The engine's options for them, the assets in `assets` unless the options name a folder.
eng::EngineOptions engine_options(const Options& o, const std::string& assets);

}  // namespace game
