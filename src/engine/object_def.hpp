#pragma once
// Plain descriptions of scene objects as the scene file gives them; their defaults are right.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/easing.hpp"
#include "engine/math.hpp"

namespace eng {

struct SpriteDef {
  std::string path;
  int order = 0;
  float alpha = 1;
  Vec2 pivot{0.5f, 0.5f};  // the point of the sprite at the object's position: 0,0 bottom left, 1,1 top right
};

struct ColliderDef {
  bool fit = false;  // the size of the sprite
  Vec2 size;
  Vec2 offset;
};

struct SoundDef {
  std::string clip;
  bool loop = false;
  bool play = false;
  float volume = 1;
  bool mute = false;
};

enum class AnimProp { x, y, z, rot, scale_x, scale_y, scale, alpha, active, sprite };

struct AnimKey {
  float t = 0;
  float value = 0;
  std::string text;  // sprite tracks
  Ease ease = Ease::linear;  // curve from the previous key
};

struct AnimTrack {
  std::vector<int> path;  // child indices from the animated object
  AnimProp prop = AnimProp::x;
  std::vector<AnimKey> keys;
};

struct AnimEvent {
  float t = 0;
  std::string call;
};

struct AnimClip {
  std::string name;
  float length = 1;
  int repeat = 1;  // passes for a play count of -1; 0 is forever
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
};

struct AnimDef {
  std::string autoplay;
  // Scenery: a clip that loops on the game clock for as long as the object is active and in sight, never traced.
  std::string ambient;
  std::map<std::string, std::shared_ptr<const AnimClip>> clips;
};

struct ObjectDef {
  std::string name;
  bool active = true;
  // Drawn as one picture of its sprites (made again when one of them changes): one turned or scaled draw instead of
  // one for each part. For groups whose parts keep still relative to it and that nothing else draws between.
  bool flatten = false;
  Vec3 pos;
  Vec3 rot;
  Vec3 scale{1, 1, 1};
  std::optional<SpriteDef> sprite;
  std::optional<ColliderDef> collider;
  std::optional<SoundDef> sound;
  std::optional<AnimDef> anim;
  std::vector<std::string> behaviours;
  std::vector<ObjectDef> children;
};

}  // namespace eng
