#pragma once
// The soak: a seeded random player plays the real game headless on the fixed step for hours of game time and
// reports what happened (scenes, taps, pictures, quits, live objects, memory) as one JSON object.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/trace.hpp"
#include "platform/platform.hpp"

namespace soak {

struct Options {
  double seconds = 600;     // game time to play
  std::uint64_t seed = 1;
  std::string assets;       // the game's built assets
  // Game time after which memory counts as warmed up when no replay has finished yet.
  double warmup_fallback_seconds = 1800;
  // Whether the quit dialog's yes may be tapped (the app then starts again). Without it the run is one app's
  // life, which is what memory growth over hours is measured on.
  bool quits = true;
  // Whether link buttons ask the grown-ups' question first (off: the address opens at the tap).
  bool parental_gate = true;
  // One screen for the whole run (no resizes); without it the player turns between phone and tablet screens.
  std::optional<plat::Size> screen;
  // A line now and then while it runs (stderr in the tool); may be empty.
  std::function<void(const std::string&)> progress;
};

// Plays and returns the report. Pictures go to a temporary folder that is removed at the end.
eng::Json run(const Options& options);

// The report without what differs between equal runs (memory, wall time): equal seeds give equal results.
eng::Json comparable(eng::Json report);

// Why a saved picture is not a PNG file ("" when it is one of `bytes` bytes).
std::string picture_problem(const std::filesystem::path& path, std::uintmax_t bytes);

// Resident memory of this process in KiB (0 when it cannot be read).
long resident_kb();
// A field of /proc/self/status in kB ("VmHWM": the peak resident memory since it was last reset).
long status_kb(const char* field);

}  // namespace soak
