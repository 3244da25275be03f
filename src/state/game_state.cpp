#include "state/game_state.hpp"

#include <string>

namespace state {

namespace {
// The design's spelling: "0" for the default look, else the item's number.
std::string choice(Choice c) { return c ? std::to_string(*c) : "0"; }

// The name a reward's group goes by in the trace.
const char* group_name(ItemGroup g) {
  switch (g) {
    case ItemGroup::elsa_dresses:
    case ItemGroup::anna_dresses: return "dress";
    case ItemGroup::elsa_hair:
    case ItemGroup::anna_hair: return "hair";
    case ItemGroup::elsa_accessories:
    case ItemGroup::anna_accessories: return "acc";
    case ItemGroup::snowman_hats: return "hat";
    case ItemGroup::snowman_scarves: return "scarf";
  }
  return "";
}
}  // namespace

eng::Json GameState::dump(bool reward_waiting) const {
  auto unlocked_flag = [this](ItemGroup g) { return unlocked[static_cast<std::size_t>(g)]; };
  eng::Json j = eng::Json::object();
  j["level1complete"] = is_complete(Level::elsa);
  j["level2complete"] = is_complete(Level::anna);
  j["level3complete"] = is_complete(Level::snowman);
  j["AnnaDress"] = choice(anna.dress);
  j["ElsaDress"] = choice(elsa.dress);
  j["AnnaHair"] = choice(anna.hair);
  j["ElsaHair"] = choice(elsa.hair);
  j["AnnaChain"] = choice(anna.necklace);
  j["AnnaStud"] = choice(anna.earrings);
  j["ElsaChain"] = choice(elsa.necklace);
  j["ElsaStud"] = choice(elsa.earrings);
  j["MusicMute"] = music_muted;
  j["Reloadgame"] = from_replay;
  j["dress1"] = unlocked_flag(ItemGroup::elsa_dresses);
  j["hair3"] = unlocked_flag(ItemGroup::elsa_hair);
  j["acc5"] = unlocked_flag(ItemGroup::elsa_accessories);
  j["L2_dress2"] = unlocked_flag(ItemGroup::anna_dresses);
  j["L2_hair2"] = unlocked_flag(ItemGroup::anna_hair);
  j["L2_acc4"] = unlocked_flag(ItemGroup::anna_accessories);
  j["L3_Hat2"] = unlocked_flag(ItemGroup::snowman_hats);
  j["L3_Scarf1"] = unlocked_flag(ItemGroup::snowman_scarves);
  j["Rewared"] = reward_waiting;
  // Absent (JSON null) until a level handles the first reward, then the text "null" when no group is named.
  if (reward_group) j["Ad_call"] = group_name(*reward_group);
  else if (reward_handled) j["Ad_call"] = "null";
  else j["Ad_call"] = nullptr;
  // Readers of the trace expect the field; nothing in the game sets it.
  j["Replay"] = false;
  j["facebook"] = settings.facebook;
  j["play_store"] = settings.play_store;
  j["interstitial_ID"] = settings.interstitial_unit_id;
  j["video_ID"] = settings.rewarded_video_unit_id;
  j["APP_ID"] = settings.ads_app_id;
  // The design counts levels from 1, with 0 before the title.
  j["levels"] = open_level ? static_cast<int>(index(*open_level)) + 1 : 0;
  return j;
}

}  // namespace state
