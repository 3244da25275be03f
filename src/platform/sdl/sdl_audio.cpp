/*
 * Maps sound ids and players onto SDL_mixer channels. load turns a file into an id; play_once and
 * play_loop turn the id back into a chunk, pick a channel and hand both to start. A looping player
 * holds its channel until stop_player, while one-shots take whichever of theirs is silent. Until
 * open succeeds, the playing calls do nothing.
 */
#include "platform/sdl/sdl_audio.hpp"

#include "platform/wav_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plat::sdl {
namespace {

// With SDL_mixer's maximum of 128, 0.5 becomes 64 and 1.7 is clamped to 128.
int mixer_volume(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

// Playback stops before the chunks it reads are freed, and the device closes last.
Audio::~Audio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
  Mix_CloseAudio();
}

bool Audio::open(std::string& error) {
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(kLoopChannels + kOneShotChannels);
  // Keeps Mix_PlayChannel(-1, ...) off the loop channels, should anything ever use it.
  Mix_ReserveChannels(kLoopChannels);
  open_ = true;
  return true;
}

SoundId Audio::load(const std::string& file, std::string& error) {
  if (!open_) {
    // Silent, but a broken file is still reported.
    error = wav_problem(file);
    return 0;
  }
  // A file loaded before keeps its id and is not decoded again. Failures are not remembered, so a
  // later call retries them.
  if (auto found = sound_by_file_.find(file); found != sound_by_file_.end()) return found->second;
  Mix_Chunk* c = Mix_LoadWAV(file.c_str());
  if (!c) {
    error = Mix_GetError();
    return 0;
  }
  chunks_.push_back(c);
  // Taken after the push, so the first sound is 1 and 0 stays free to mean failure; chunk()
  // subtracts the one again.
  const SoundId id = SoundId(chunks_.size());
  sound_by_file_.emplace(file, id);
  return id;
}

Mix_Chunk* Audio::chunk(SoundId sound) const {
  if (!open_ || sound <= 0 || sound > SoundId(chunks_.size())) return nullptr;
  return chunks_[sound - 1];
}

// Mix_Playing counts a paused channel as playing, so paused one-shots keep their channels.
int Audio::free_one_shot_channel() const {
  for (int ch = kLoopChannels; ch < kLoopChannels + kOneShotChannels; ++ch) {
    if (!Mix_Playing(ch)) return ch;
  }
  return -1;
}

// Returns the channel the player already holds, else claims the lowest one no entry in
// loop_channel_ uses, or -1 when all are held.
int Audio::loop_channel_for(int player) {
  if (auto found = loop_channel_.find(player); found != loop_channel_.end()) return found->second;
  for (int ch = 0; ch < kLoopChannels; ++ch) {
    const bool taken = std::any_of(loop_channel_.begin(), loop_channel_.end(),
                                   [ch](const auto& entry) { return entry.second == ch; });
    if (!taken) {
      loop_channel_.emplace(player, ch);
      return ch;
    }
  }
  return -1;
}

void Audio::start(int channel, Mix_Chunk* c, int loops, float volume) {
  // Volume first: the mixer thread may start sounding the channel as soon as it plays.
  Mix_Volume(channel, mixer_volume(volume));
  if (Mix_PlayChannel(channel, c, loops) < 0) return;
  // A sound started during a pause is held at once and waits for resume_all.
  if (paused_) Mix_Pause(channel);
}

void Audio::play_once(SoundId sound, int player, float volume) {
  Mix_Chunk* c = chunk(sound);
  if (!c) return;
  const int ch = free_one_shot_channel();
  // All one-shot channels busy: the new sound is dropped rather than cutting one off.
  if (ch < 0) return;
  one_shot_player_[ch] = player;
  start(ch, c, 0, volume);
}

void Audio::play_loop(SoundId sound, int player, float volume) {
  Mix_Chunk* c = chunk(sound);
  if (!c) return;
  const int ch = loop_channel_for(player);
  if (ch < 0) {
    std::fprintf(stderr, "platform_sdl: more than %d looping players, player %d stays silent\n", kLoopChannels,
                 player);
    return;
  }
  // A player has one loop at a time: the new one replaces the old on the same channel.
  Mix_HaltChannel(ch);
  start(ch, c, -1, volume);
}

void Audio::set_player_volume(int player, float volume) {
  if (!open_) return;
  const int v = mixer_volume(volume);
  if (auto found = loop_channel_.find(player); found != loop_channel_.end()) Mix_Volume(found->second, v);
  for (int ch = kLoopChannels; ch < kLoopChannels + kOneShotChannels; ++ch) {
    if (one_shot_player_[ch] == player && Mix_Playing(ch)) Mix_Volume(ch, v);
  }
}

void Audio::stop_player(int player) {
  if (!open_) return;
  if (auto found = loop_channel_.find(player); found != loop_channel_.end()) {
    Mix_HaltChannel(found->second);
    // Dropping the entry frees the channel for another looping player.
    loop_channel_.erase(found);
  }
  for (int ch = kLoopChannels; ch < kLoopChannels + kOneShotChannels; ++ch) {
    if (one_shot_player_[ch] == player && Mix_Playing(ch)) Mix_HaltChannel(ch);
  }
}

void Audio::pause_all() {
  // Set even without a device, since start() reads the flag, not the mixer.
  paused_ = true;
  if (open_) Mix_Pause(-1);
}

void Audio::resume_all() {
  paused_ = false;
  if (open_) Mix_Resume(-1);
}

}  // namespace plat::sdl
