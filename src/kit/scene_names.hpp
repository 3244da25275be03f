#pragma once
// The game's scenes, written once: their names (one spelling each: the scene files' and the trace's), their files
// under assets/scenes/, and the label the bench measures each under, in the order a play-through first reaches
// them (the order the browser fetches what they show). game.cpp gives each its script in this order; the soak and
// the bench read this table, the browser's stager and scripts/bench the scenes.json the build writes from it
// (tools/scene_table), and the content checker names a scene file that is not in it.

#include <iterator>
#include <string_view>

#include "state/game_state.hpp"

namespace scenes {

struct Scene {
  const char* name;
  const char* file;   // under assets/scenes/
  const char* bench;  // the bench's label
};

inline constexpr Scene kScenes[] = {
    {"Title", "Title.json", "title"},
    {"LevelSelect", "LevelSelect.json", "level_select"},
    {"Level1", "Level1.json", "dress_up_elsa"},
    {"Level2", "Level2.json", "dress_up_anna"},
    {"Level3", "Level3.json", "snowman"},
};

inline constexpr const char* kTitle = kScenes[0].name;
inline constexpr const char* kLevelSelect = kScenes[1].name;
inline constexpr const char* kElsaLevel = kScenes[2].name;
inline constexpr const char* kAnnaLevel = kScenes[3].name;
inline constexpr const char* kSnowmanLevel = kScenes[4].name;

// The table's row of a scene file ("Level1.json"), or none.
constexpr const Scene* scene_of_file(std::string_view file) {
  for (const Scene& s : kScenes)
    if (file == s.file) return &s;
  return nullptr;
}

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
