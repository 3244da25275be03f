#pragma once
#include "engine/behaviour.hpp"
#include "engine/sequence.hpp"

namespace kit {

// The "destroy" behaviour of scene data: effect clones carry it, and each removes itself 0.8 s after it appears.
class EffectLifetime final : public eng::Behaviour {
 public:
  static constexpr double kLifetime = 0.8;
  void start() override;

 private:
  static eng::Sequence remove_later(eng::SceneServices* engine, eng::Obj self);
};

}  // namespace kit
