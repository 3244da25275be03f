#pragma once
// The one music object of the run: it survives every scene load; a newcomer in a later scene removes itself.

#include "engine/behaviour.hpp"

class Music final : public eng::Behaviour {
 public:
  static inline Music* Instance = nullptr;
  eng::Obj audioSource;

  ~Music() override;
  void start() override;
  void ToggleMute();
};
