#pragma once
// Scene names, one spelling each: the scene files' names and the trace's.

#include "state/game_state.hpp"

namespace scenes {

inline constexpr const char* kTitle = "Title";
inline constexpr const char* kLevelSelect = "LevelSelect";
inline constexpr const char* kElsaLevel = "Level1";
inline constexpr const char* kAnnaLevel = "Level2";
inline constexpr const char* kSnowmanLevel = "Level3";

// A level's scene (also the name of its button on the level select).
constexpr const char* level_scene(state::Level level) {
  switch (level) {
    case state::Level::elsa: return kElsaLevel;
    case state::Level::anna: return kAnnaLevel;
    case state::Level::snowman: return kSnowmanLevel;
  }
  return kElsaLevel;
}

}  // namespace scenes
