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

// The object a tap names: an active object, or NAME/N/... children of one; must have a collider.
Obj resolve_tap_target(Engine& engine, const std::string& name, std::string& error);
// State of one object as the trace's "dump" event has it.
Json dump_object(Engine& engine, const std::string& name);
Json touchables(Engine& engine);

}  // namespace eng
