#include "state/game_state.hpp"

#include "scenes/level_select/level_select.hpp"

void PrincessGameManager::reset(const state::Settings& s) {
  level1complete = level2complete = level3complete = false;
  AnnaDress = ElsaDress = AnnaHair = ElsaHair = AnnaChain = AnnaStud = ElsaChain = ElsaStud = "0";
  MusicMute = false;
  Reloadgame = false;
  dress1 = hair3 = acc5 = L2_dress2 = L2_hair2 = L2_acc4 = L3_Hat2 = L3_Scarf1 = true;
  Rewared = false;
  Ad_call.reset();
  Replay = false;
  facebook = s.facebook;
  play_store = s.play_store;
  interstitial_ID = s.interstitial_ID;
  video_ID = s.video_ID;
  APP_ID = s.APP_ID;
  LevelSelect::levels = 0;
}

eng::Json PrincessGameManager::dump() {
  eng::Json j = eng::Json::object();
  j["level1complete"] = level1complete;
  j["level2complete"] = level2complete;
  j["level3complete"] = level3complete;
  j["AnnaDress"] = AnnaDress;
  j["ElsaDress"] = ElsaDress;
  j["AnnaHair"] = AnnaHair;
  j["ElsaHair"] = ElsaHair;
  j["AnnaChain"] = AnnaChain;
  j["AnnaStud"] = AnnaStud;
  j["ElsaChain"] = ElsaChain;
  j["ElsaStud"] = ElsaStud;
  j["MusicMute"] = MusicMute;
  j["Reloadgame"] = Reloadgame;
  j["dress1"] = dress1;
  j["hair3"] = hair3;
  j["acc5"] = acc5;
  j["L2_dress2"] = L2_dress2;
  j["L2_hair2"] = L2_hair2;
  j["L2_acc4"] = L2_acc4;
  j["L3_Hat2"] = L3_Hat2;
  j["L3_Scarf1"] = L3_Scarf1;
  j["Rewared"] = Rewared.load();
  if (Ad_call) j["Ad_call"] = *Ad_call;
  else j["Ad_call"] = nullptr;
  j["Replay"] = Replay;
  j["facebook"] = facebook;
  j["play_store"] = play_store;
  j["interstitial_ID"] = interstitial_ID;
  j["video_ID"] = video_ID;
  j["APP_ID"] = APP_ID;
  j["levels"] = LevelSelect::levels;
  return j;
}
