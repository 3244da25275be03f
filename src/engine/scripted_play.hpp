#pragma once
// Scripted play: a file of commands, one a line, drives the game on the fixed step and writes the trace.
//   wait S | frames N | tap NAME | tap X Y | back | back S | resize W H
//   dump NAME | state | touchables | screenshot FILE | reward | ads ready|empty
// NAME is the rest of the line; NAME/N is child N of NAME.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace eng {

struct PlayCommand {
  int line = 0;
  std::string verb;
  std::string rest;
};

// nullopt and a message naming the line when the script has a line that is no command.
std::optional<std::vector<PlayCommand>> parse_play_script(const std::string& text, std::string& error);

struct PlayResult {
  int exit_code = 0;  // 0 done, 2 a command could not be carried out
  std::string message;
};

// Runs the commands on a booted engine. `resize` changes the screen size (the headless platform's).
PlayResult run_play_script(Engine& engine, const std::vector<PlayCommand>& commands,
                           const std::function<void(int, int)>& resize);

struct PlayHooks {
  std::function<void(int, int)> resize;  // changes the screen size; nothing when unset
  // Saves what the player sees as FILE; returns why it could not. Unset: a PNG file written here.
  std::function<std::string(const std::string& file)> screenshot;
};

// The same run a few frames at a time, for a main loop that must give the frame back (the browser's).
class PlayRun {
 public:
  PlayRun(Engine& engine, std::vector<PlayCommand> commands, PlayHooks hooks);
  // Carries out commands until `frame_budget` frames have run; false once the run is over (see result()).
  bool advance(long frame_budget);
  bool finished() const { return finished_; }
  const PlayResult& result() const { return result_; }

 private:
  // Carries out one command; what is wrong with it, or "".
  std::string run(const PlayCommand& c);
  std::string tap(const std::string& where);
  Engine& engine_;
  std::vector<PlayCommand> commands_;
  PlayHooks hooks_;
  std::size_t next_ = 0;
  long frames_left_ = 0;  // of the command being carried out, with held_ as their input
  plat::FrameInput held_;
  bool finished_ = false;
  PlayResult result_;
};

// The screenshot command's file: a PNG of everything the player sees. Returns why it could not be written.
std::string write_screenshot(Engine& engine, const std::string& file);

// The object a tap names: an active object, or NAME/N/... children of one; must have a collider.
Obj resolve_tap_target(Engine& engine, const std::string& name, std::string& error);
// State of one object as the trace's "dump" event has it.
Json dump_object(Engine& engine, const std::string& name);
Json touchables(Engine& engine);

}  // namespace eng
