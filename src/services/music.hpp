#pragma once
// The one music object of the run: the first to start survives every scene load; a newcomer in a later scene
// removes itself.

#include "engine/behaviour.hpp"

namespace services {

class Music {
 public:
  void adopt(eng::Obj candidate);
  eng::Obj player() const { return player_; }

 private:
  eng::Obj player_;
};

// Scene data puts this on the music object ("Music").
class MusicObject final : public eng::Behaviour {
 public:
  explicit MusicObject(Music& music) : music_(music) {}
  void start() override { music_.adopt(self); }

 private:
  Music& music_;
};

}  // namespace services
