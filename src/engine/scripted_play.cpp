/*
 * Plays a text script of commands against an Engine. parse_play_script turns the text into
 * PlayCommands and refuses unknown verbs and bad arguments before anything runs. PlayRun::advance
 * then takes the commands in order: one either acts at once or sets held_ and frames_left_, and
 * those frames are stepped before the next command is fetched. The run ends when the commands are
 * used up, the engine quits or a command returns a message. Throughout, an empty string means
 * success.
 */
#include "engine/scripted_play.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "platform/file_bytes.hpp"
#include "platform/png_codec.hpp"

namespace eng {
namespace {

// Also strips '\r', so scripts with Windows line endings read the same as others.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Longer runs than a day of game time are a typo, and their frame counts would not fit.
constexpr double kMaxSeconds = 86400;

// The words of a text, split at spaces and tabs.
std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t at = s.find_first_not_of(" \t"); at != std::string::npos; at = s.find_first_not_of(" \t", at)) {
    const std::size_t end = s.find_first_of(" \t", at);
    out.push_back(s.substr(at, end - at));
    at = end;
  }
  return out;
}

// A plain decimal number, all of the word (no hexadecimal, infinity or NaN).
bool parse_decimal(const std::string& word, double& out) {
  // The character filter keeps out what std::strtod would accept beyond decimals, such as 0x10,
  // inf and nan. The end test refuses words it reads only in part: "1.2.3" stops at the second
  // dot.
  if (word.empty() || word.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

// The upper limit is a count of frames, a day at 60 per second: 86400 * 60 = 5184000.
// parse_seconds narrows it to 86400 for times. The isfinite test catches words such as 1e999,
// which std::strtod turns into infinity.
bool parse_number(const std::string& s, double& out) {
  const auto words = words_of(s);
  return words.size() == 1 && parse_decimal(words[0], out) && std::isfinite(out) && out >= 0 &&
         out <= kMaxSeconds * 60;
}

bool parse_seconds(const std::string& s, double& out) { return parse_number(s, out) && out <= kMaxSeconds; }

bool parse_size(const std::string& s, int& w, int& h) {
  const auto words = words_of(s);
  auto whole = [](const std::string& word, int& out) {
    // At most five digits are let through, so std::atoi cannot overflow before the limit of 16384
    // is applied. Signs and fractions are refused.
    if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(word.c_str());
    return out > 0 && out <= 16384;
  };
  return words.size() == 2 && whole(words[0], w) && whole(words[1], h);
}

// What is wrong with a command's arguments, or nothing. The hooks (reward, ads) check their own.
std::string argument_error(const std::string& verb, const std::string& rest) {
  double v = 0;
  int w = 0, h = 0;
  if (verb == "wait" && !parse_seconds(rest, v))
    return "expected seconds, a number from 0 to " + std::to_string(static_cast<int>(kMaxSeconds));
  if (verb == "frames" && (!parse_number(rest, v) || v != std::floor(v))) return "expected a whole number of frames";
  if (verb == "back" && !rest.empty() && !parse_seconds(rest, v)) return "expected seconds to hold Back, or nothing";
  if (verb == "resize" && !parse_size(rest, w, h)) return "expected a width and a height in pixels";
  if (verb == "tap" && rest.empty()) return "expected an object name or X Y";
  if (verb == "dump" && rest.empty()) return "expected an object name";
  if (verb == "screenshot" && rest.empty()) return "expected a file name";
  if ((verb == "state" || verb == "touchables") && !rest.empty()) return "takes nothing after it";
  return {};
}

// An active object by name, or by NAME/N/... where the trailing parts are child indices.
Obj resolve(Engine& engine, const std::string& name, bool active_only) {
  if (Obj o = engine.find(name)) return o;
  if (!active_only) {
    if (Obj o = engine.world().find_path(name)) return o;
  }
  // Moves trailing numbers from the name to the index list until the rest names an object.
  // "Name/1/0" is tried whole, then as "Name/1" with {0}, then as "Name" with {1, 0}; inserting at
  // the front keeps the indices in the order of descent. The longest matching name wins, and a
  // part that is not a number ends the search.
  std::string base = name;
  std::vector<int> indices;
  while (true) {
    const auto slash = base.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string part = base.substr(slash + 1);
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return {};
    indices.insert(indices.begin(), std::stoi(part));
    base = base.substr(0, slash);
    Obj o = active_only ? engine.find(base) : engine.world().find_path(base);
    if (!o) continue;
    for (int i : indices) o = o.child(i);
    return o;
  }
}

}  // namespace

std::optional<std::vector<PlayCommand>> parse_play_script(const std::string& text, std::string& error) {
  // A verb listed here without a branch of its own in PlayRun::run ends up in the engine's command
  // hook, as reward and ads do.
  static const std::set<std::string> verbs = {"wait", "frames", "tap", "back", "resize", "dump", "state",
                                              "touchables", "screenshot", "reward", "ads"};
  std::vector<PlayCommand> out;
  int line = 0;
  for (std::size_t at = 0; at < text.size();) {
    // The last line may lack a newline: end is then the size of the text, and at moves past it,
    // which ends the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string raw = text.substr(at, end - at);
    at = end + 1;
    ++line;
    std::string s = trim(raw);
    // Lines are counted before this skip, so numbers in messages match the file. A '#' marks a
    // comment only at the start of a line; later on it belongs to the arguments.
    if (s.empty() || s[0] == '#') continue;
    PlayCommand c;
    c.line = line;
    const auto space = s.find_first_of(" \t");
    c.verb = s.substr(0, space);
    c.rest = space == std::string::npos ? "" : trim(s.substr(space));
    if (!verbs.count(c.verb)) {
      error = "line " + std::to_string(line) + ": unknown command \"" + c.verb + "\"";
      return std::nullopt;
    }
    if (const std::string why = argument_error(c.verb, c.rest); !why.empty()) {
      error = "line " + std::to_string(line) + " (" + s + "): " + why;
      return std::nullopt;
    }
    out.push_back(std::move(c));
  }
  return out;
}

Obj resolve_tap_target(Engine& engine, const std::string& name, std::string& error) {
  Obj o = resolve(engine, name, true);
  // The active test is not redundant: for "Name/1" only the base object was searched among the
  // active ones, and the child reached by index may be inactive.
  if (!o || !o.active()) {
    error = "no active object named \"" + name + "\"";
    return {};
  }
  if (!o.has_collider()) {
    error = "object \"" + name + "\" has no collider to tap";
    return {};
  }
  return o;
}

Json dump_object(Engine& engine, const std::string& name) {
  Obj o = resolve(engine, name, false);
  Json j = Json::object();
  j["name"] = name;
  if (!o) {
    // "found" is written only when the object is missing, and PlayRun::run takes its mere presence
    // as failure. Adding it to the successful case as well would break "dump".
    j["found"] = false;
    return j;
  }
  const Vec3 p = o.position(), s = o.local_scale();
  j["active"] = o.active();
  j["self"] = o.active_self();
  j["x"] = p.x;
  j["y"] = p.y;
  j["z"] = p.z;
  j["sx"] = s.x;
  j["sy"] = s.y;
  if (o.sprite()) j["sprite"] = o.sprite_name();
  else j["sprite"] = nullptr;
  return j;
}

Json touchables(Engine& engine) {
  Json list = Json::array();
  World& w = engine.world();
  for (ObjectId id : w.scene_order()) {
    Obj o = w.handle(id);
    if (!o.has_collider() || !o.active()) continue;
    const Rect r = w.collider_rect(o);
    // a is the screen point of corner x0, y1 and b that of the opposite corner, so the size is b
    // minus a. Position and size are rounded separately, so x + w can be a pixel off the rounded
    // far edge: 10.4 to 20.6 gives x 10 and w 10.
    const Vec2 a = engine.camera().to_screen({r.x0, r.y1, 0}), b = engine.camera().to_screen({r.x1, r.y0, 0});
    list.push_back({{"name", o.name()}, {"x", std::round(a.x)}, {"y", std::round(a.y)},
                    {"w", std::round(b.x - a.x)}, {"h", std::round(b.y - a.y)}});
  }
  return list;
}

PlayRun::PlayRun(Engine& engine, std::vector<PlayCommand> commands, PlayHooks hooks)
    : engine_(engine), commands_(std::move(commands)), hooks_(std::move(hooks)) {}

namespace {
// Rounds to the nearest frame at 60 per second: 0.5 gives 30, while 0.005 gives 0.3 and so no
// frame at all.
long frames_for(double seconds) { return static_cast<long>(std::llround(seconds * 60.0)); }
}  // namespace

// Steps at most frame_budget frames and returns true while frames are still owed, so a caller can
// spread a run over several calls. With a budget of 25, "wait 1" takes 25, 25 and 10 frames.
// Commands that need no frames cost nothing and run even when the budget is used up.
bool PlayRun::advance(long frame_budget) {
  while (!finished_) {
    if (frames_left_ > 0) {
      if (frame_budget <= 0) return true;
      --frame_budget;
      --frames_left_;
      // When step returns false the run is over: frames still owed and later commands are dropped,
      // and result_ is left as it was.
      if (!engine_.step(held_)) finished_ = true;
      continue;
    }
    if (next_ >= commands_.size() || engine_.has_quit()) {
      finished_ = true;
      break;
    }
    const PlayCommand& c = commands_[next_++];
    // Commands made without the parser get the same checks.
    std::string why = argument_error(c.verb, c.rest);
    if (why.empty()) why = run(c);
    if (!why.empty()) {
      result_ = PlayResult{2, "line " + std::to_string(c.line) + " (" + c.verb + (c.rest.empty() ? "" : " " + c.rest) +
                                  "): " + why};
      finished_ = true;
      return false;
    }
  }
  return false;
}

std::string PlayRun::run(const PlayCommand& c) {
  if (c.verb == "wait" || c.verb == "frames") {
    double v = 0;
    parse_number(c.rest, v);
    // Clears the input of the command before, so that a tap or a held Back does not last into the
    // wait.
    held_ = {};
    frames_left_ = c.verb == "wait" ? frames_for(v) : static_cast<long>(v);
  } else if (c.verb == "tap") {
    return tap(c.rest);
  } else if (c.verb == "back") {
    double v = 0;
    long n = 1;
    if (!c.rest.empty()) {
      parse_seconds(c.rest, v);
      // Back is held for at least one frame, even for "back 0"; with no frame at all the engine
      // would never see it.
      n = std::max(1L, frames_for(v));
    }
    held_ = {};
    held_.back_held = true;
    frames_left_ = n;
  } else if (c.verb == "resize") {
    int w = 0, h = 0;
    parse_size(c.rest, w, h);
    // The hook is optional; without it the command does nothing and still succeeds.
    if (hooks_.resize) hooks_.resize(w, h);
  } else if (c.verb == "dump") {
    Json d = dump_object(engine_, c.rest);
    if (d.contains("found")) return "no object named \"" + c.rest + "\"";
    engine_.trace().emit("dump", std::move(d));
  } else if (c.verb == "state") {
    engine_.trace().emit("state", engine_.hooks().state_dump());
  } else if (c.verb == "touchables") {
    engine_.trace().emit("touchables", {{"objects", touchables(engine_)}});
  } else if (c.verb == "screenshot") {
    return hooks_.screenshot ? hooks_.screenshot(c.rest) : write_screenshot(engine_, c.rest);
  } else {
    // reward, ads: commands of the game's services.
    return engine_.hooks().command(c.verb, words_of(c.rest)).value_or("");
  }
  return {};
}

// A press for one frame at a screen point ("tap X Y") or at the centre of an object's collider ("tap NAME").
std::string PlayRun::tap(const std::string& where) {
  plat::FrameInput in;
  in.pointer_pressed = true;
  const auto xy = words_of(where);
  double x = 0, y = 0;
  // Two numbers are always taken as a screen point. Anything else is looked up whole as a name, so
  // "tap Lamp 2" looks for an object called "Lamp 2".
  if (xy.size() == 2 && parse_decimal(xy[0], x) && parse_decimal(xy[1], y)) {
    in.pointer_x = static_cast<float>(x);
    in.pointer_y = static_cast<float>(y);
  } else {
    std::string error;
    Obj target = resolve_tap_target(engine_, where, error);
    if (!target) return error;
    const Rect r = engine_.world().collider_rect(target);
    const Vec2 p = engine_.camera().to_screen({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0});
    in.pointer_x = p.x;
    in.pointer_y = p.y;
  }
  held_ = in;
  // held_ keeps the press after this frame, which does no harm because every command that takes
  // frames sets held_ anew.
  frames_left_ = 1;
  return {};
}

std::string write_screenshot(Engine& engine, const std::string& file) {
  const auto png = plat::encode_png(engine.screenshot());
  return png.empty() || !plat::write_file(file, png.data(), png.size()) ? "cannot write the screenshot" : "";
}

PlayResult run_play_script(Engine& engine, const std::vector<PlayCommand>& commands,
                           const std::function<void(int, int)>& resize) {
  PlayRun run(engine, commands, {.resize = resize});
  // One call is normally enough with the largest budget; the loop covers the case of even that
  // running out. No screenshot hook is set here, so "screenshot" goes through write_screenshot.
  while (run.advance(std::numeric_limits<long>::max())) {
  }
  return run.result();
}

}  // namespace eng
