#pragma once
// The game state: the only data that outlives a scene. In memory for the whole run, never stored.

#include <atomic>
#include <optional>
#include <string>

#include "engine/trace.hpp"
#include "state/settings.hpp"

class PrincessGameManager {
 public:
  static inline bool level1complete = false;
  static inline bool level2complete = false;
  static inline bool level3complete = false;
  // Outfit choices: "0" is the default look, otherwise the last character of the item put on.
  static inline std::string AnnaDress = "0";
  static inline std::string ElsaDress = "0";
  static inline std::string AnnaHair = "0";
  static inline std::string ElsaHair = "0";
  static inline std::string AnnaChain = "0";
  static inline std::string AnnaStud = "0";
  static inline std::string ElsaChain = "0";
  static inline std::string ElsaStud = "0";
  static inline bool MusicMute = false;
  static inline bool Reloadgame = false;
  // Unlock flags of the rewarded item groups.
  static inline bool dress1 = true;
  static inline bool hair3 = true;
  static inline bool acc5 = true;
  static inline bool L2_dress2 = true;
  static inline bool L2_hair2 = true;
  static inline bool L2_acc4 = true;
  static inline bool L3_Hat2 = true;
  static inline bool L3_Scarf1 = true;
  // Set by the ads service's reward callback on its own thread; read and cleared by the levels on the main thread.
  static inline std::atomic<bool> Rewared = false;
  static inline std::optional<std::string> Ad_call;
  static inline bool Replay = false;
  static inline std::string facebook;
  static inline std::string play_store;
  static inline std::string interstitial_ID;
  static inline std::string video_ID;
  static inline std::string APP_ID;

  // App start: every field to its initial value, the settings to their configured values.
  static void reset(const state::Settings& settings = {});
  // Every field by its name, for the trace.
  static eng::Json dump();
};
