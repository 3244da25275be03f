#pragma once
// Scene names, one spelling each: the scene files' names and the trace's.

namespace scenes {

inline constexpr const char* kTitle = "Title";
inline constexpr const char* kLevelSelect = "LevelSelect";
inline constexpr const char* kElsaLevel = "Level1";
inline constexpr const char* kAnnaLevel = "Level2";
inline constexpr const char* kSnowmanLevel = "Level3";

// The level the level select's button n enters.
inline const char* level(int n) { return n == 1 ? kElsaLevel : n == 2 ? kAnnaLevel : kSnowmanLevel; }

}  // namespace scenes
