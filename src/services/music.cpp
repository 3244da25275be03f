#include "services/music.hpp"

Music::~Music() {
  if (Instance == this) Instance = nullptr;
}

void Music::start() {
  if (Instance == nullptr) Instance = this;
  else if (Instance != this) self.remove();
  audioSource = self;
  self.keep_across_loads();
}

void Music::ToggleMute() { audioSource.set_muted(!audioSource.muted()); }
