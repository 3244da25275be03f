#pragma once
// The game state: the only data that outlives a scene. One value, owned by the game for the whole run and never
// stored; a new game is a fresh value. The trace's "state" event writes it under the design's field names.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/trace.hpp"
#include "state/settings.hpp"

namespace state {

enum class DollName : std::uint8_t { elsa, anna };

// One outfit choice: '0' is the scene's default look, otherwise the last character of the item put on.
using Choice = char;
constexpr Choice kDefaultLook = '0';

struct Outfit {
  Choice dress = kDefaultLook;
  Choice hair = kDefaultLook;
  Choice necklace = kDefaultLook;
  Choice earrings = kDefaultLook;
};

// Item groups that a rewarded video can unlock.
enum class ItemGroup : std::uint8_t {
  elsa_dresses, elsa_hair, elsa_accessories,
  anna_dresses, anna_hair, anna_accessories,
  snowman_hats, snowman_scarves,
};
constexpr std::size_t kItemGroups = 8;

// The three levels, in the order the level select opens them.
enum class Level : std::uint8_t { elsa = 1, anna = 2, snowman = 3 };

struct GameState {
  Settings settings;
  Outfit elsa, anna;
  std::array<bool, 3> completed{};  // by level, first to third
  // The one level the level select lets the player enter (1 to 3); 0 until the title starts.
  int open_level = 0;
  bool music_muted = false;
  // The title was entered from the showcase's replay: it opens behind the curtain.
  bool from_replay = false;
  // Every group starts unlocked, so the rewarded offer stays dormant in play.
  std::array<bool, kItemGroups> unlocked = {true, true, true, true, true, true, true, true};
  // The group the next reward unlocks.
  std::optional<ItemGroup> reward_group;

  Outfit& outfit(DollName doll) { return doll == DollName::elsa ? elsa : anna; }
  bool& is_unlocked(ItemGroup g) { return unlocked[static_cast<std::size_t>(g)]; }
  void complete(Level level) { completed[static_cast<std::size_t>(level) - 1] = true; }
  // A replay forgets the levels done and every outfit; the mute flag and the unlocks stay.
  void forget_play() {
    completed = {};
    elsa = anna = Outfit{};
  }

  // Every field under its design name; `reward_waiting` is the ads service's reward not yet taken by a level.
  eng::Json dump(bool reward_waiting) const;
};

}  // namespace state
