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

// One outfit choice: the number of the item put on (as the shelf numbers it, from 1), or none for the scene's
// default look.
using Choice = std::optional<int>;

struct Outfit {
  Choice dress, hair, necklace, earrings;
  bool operator==(const Outfit&) const = default;
};

// Item groups that a rewarded video can unlock.
enum class ItemGroup : std::uint8_t {
  elsa_dresses, elsa_hair, elsa_accessories,
  anna_dresses, anna_hair, anna_accessories,
  snowman_hats, snowman_scarves,
};
constexpr std::size_t kItemGroups = 8;

// The three levels, in the order the level select opens them.
enum class Level : std::uint8_t { elsa, anna, snowman };
inline constexpr std::array kLevels = {Level::elsa, Level::anna, Level::snowman};
constexpr std::size_t index(Level level) { return static_cast<std::size_t>(level); }
// The level the level select opens after this one is done; none after the last.
constexpr std::optional<Level> next(Level level) {
  if (level == Level::snowman) return std::nullopt;
  return static_cast<Level>(index(level) + 1);
}

struct GameState {
  Settings settings;
  Outfit elsa, anna;
  std::array<bool, kLevels.size()> completed{};  // by level
  // The one level the level select lets the player enter; none until the title starts.
  std::optional<Level> open_level;
  bool music_muted = false;
  // The title was entered from the showcase's replay: it opens behind the curtain.
  bool from_replay = false;
  // Every group starts unlocked, so the rewarded offer stays dormant in play.
  std::array<bool, kItemGroups> unlocked = {true, true, true, true, true, true, true, true};
  // The group the next reward unlocks.
  std::optional<ItemGroup> reward_group;
  // A level has handled a reward (and cleared the group): from then on the trace shows the group as the text "null".
  bool reward_handled = false;

  Outfit& outfit(DollName doll) { return doll == DollName::elsa ? elsa : anna; }
  bool& is_unlocked(ItemGroup g) { return unlocked[static_cast<std::size_t>(g)]; }
  void complete(Level level) { completed[index(level)] = true; }
  bool is_complete(Level level) const { return completed[index(level)]; }
  // A level takes a reward: the group it named is spent.
  void reward_taken() {
    reward_group.reset();
    reward_handled = true;
  }
  // A replay forgets the levels done and every outfit; the mute flag and the unlocks stay.
  void forget_play() {
    completed = {};
    elsa = anna = Outfit{};
  }

  // Every field under its design name; `reward_waiting` is the ads service's reward not yet taken by a level.
  eng::Json dump(bool reward_waiting) const;
};

}  // namespace state
