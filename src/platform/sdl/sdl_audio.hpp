#pragma once
// Sound players of the SDL backend on SDL_mixer channels.

#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.hpp"

namespace plat::sdl {

class Audio {
 public:
  // Channels 0 .. kLoopChannels-1 are kept for looping players, the rest carry one-shots, so a burst of
  // one-shots can never take the music's channel.
  static constexpr int kLoopChannels = 8;
  static constexpr int kOneShotChannels = 32;

  Audio() = default;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  ~Audio();

  // Opens the audio device; false and a reason in `error` when there is none (the game then runs silent).
  bool open(std::string& error);
  bool is_open() const { return open_; }

  SoundId load(const std::string& file, std::string& error);
  void play_once(SoundId sound, int player, float volume);
  void play_loop(SoundId sound, int player, float volume);
  void set_player_volume(int player, float volume);
  // Stops the player's loop and its one-shots still sounding.
  void stop_player(int player);

  void pause_all();
  void resume_all();

 private:
  Mix_Chunk* chunk(SoundId sound) const;
  int free_one_shot_channel() const;
  int loop_channel_for(int player);
  void start(int channel, Mix_Chunk* chunk, int loops, float volume);

  bool open_ = false;
  bool paused_ = false;
  std::vector<Mix_Chunk*> chunks_;  // id - 1
  std::unordered_map<std::string, SoundId> sound_by_file_;
  // Player of the last one-shot started on each channel; only meaningful while the channel plays.
  std::vector<int> one_shot_player_ = std::vector<int>(kLoopChannels + kOneShotChannels, 0);
  std::unordered_map<int, int> loop_channel_;  // player -> channel
};

}  // namespace plat::sdl
