#pragma once
#include "engine/behaviour.hpp"
#include "engine/sequence.hpp"

namespace kit {

// Effect clones carry this: each removes itself 0.8 s after it appears.
class destroy final : public eng::Behaviour {
 public:
  static constexpr double kLifetime = 0.8;
  void start() override;

 private:
  static eng::Sequence destroy_it(eng::Engine* engine, eng::Obj self);
};

}  // namespace kit
