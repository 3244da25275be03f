#pragma once
// The two dress-up levels: a doll beside a shelf of dresses, hair styles, necklaces and earrings. Tapping an item
// puts it on the doll (or takes it off again) and writes the choice into the game state; the Done button starts the
// finish show and returns to the level select. One script for both dolls, driven by a DollLevel table.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/dolls.hpp"
#include "kit/items.hpp"
#include "kit/unlock_panel.hpp"

namespace dress_up {

// The debug line a level writes (nothing depends on it; kept as each level has it).
enum class DebugLine {
  dress_page_after_prev,     // the dress page shown, after a tap on "Prev"
  shelf_picture_after_hair,  // the shelf picture's sprite name, after a tap on the hair button
};

// Everything in which Elsa's level and Anna's differ.
struct DollLevel {
  const char* scene;
  const kit::Doll* doll;
  state::Level level;
  state::ItemGroup dresses_group, hair_group, accessories_group;
  kit::Opening opening;
  // Whether taking a dress or hair off switches the Done button on, as putting it on does.
  bool take_off_shows_done;
  DebugLine debug_line;
};

extern const DollLevel kElsaLevel;
extern const DollLevel kAnnaLevel;

class DressUpLevel final : public kit::RewardedLevel {
 public:
  DressUpLevel(kit::GameContext& game, const DollLevel& level);
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override {
    reward_step();
    handle_input();
  }
  // What this script needs of the doll's scene file.
  static kit::SceneNeeds needs(const DollLevel& level);

  // The shelf's categories, in the order of the category buttons' table.
  enum class Category { dresses, necklaces, hair, earrings };

 private:
  // A shelf item, bound at scene start: the part it dresses and its number.
  struct ShelfItem {
    eng::Obj object;
    kit::Part part;
    int number;
  };

  static std::span<const kit::Lookup<DressUpLevel>> lookups();
  static std::span<const std::pair<const char*, eng::Obj DressUpLevel::*>> object_fields();
  static std::span<const std::pair<const char*, const eng::ObjectDef* DressUpLevel::*>> template_fields();
  std::vector<kit::LockGroup> lock_groups() override;
  void layout() override;
  void bind_shelf();
  void on_tap(eng::Obj hit) override;
  void wear(const ShelfItem& item);
  void turn_page(int step);
  void show_category(Category c);
  void show_shelf_page(int child);
  void mark_worn();
  bool wears(const ShelfItem& item) const;
  void choose(kit::Part part, state::Choice choice);
  void swap_rule(const ShelfItem& item, const eng::ObjectDef* fx);
  void toggle_rule(const ShelfItem& item, const eng::ObjectDef* fx, bool shows_done);
  eng::Sequence finish();

  const DollLevel& level_;
  const kit::Doll& doll_;
  state::Outfit& outfit_;  // the game state's, which the showcase dresses the doll from
  // What the doll wears in this visit: the scene's look at scene start, then every tap's choice. The game state's
  // outfit agrees with it in every category tapped since (on a later visit it still holds the earlier choices).
  state::Outfit worn_;
  std::array<eng::Obj, 6> shelf_pages_;  // dress pages 1-3, hair, necklaces, earrings
  std::vector<ShelfItem> shelf_items_;
  std::array<eng::Obj, 4> category_buttons_;  // in Category's order
  eng::Obj shelf_group_, shelf_picture_, done_button_, next_button_, prev_button_;
  eng::Obj doll_obj_, done_backdrop_, store_button_, top_ui_, bubble_, category_marker_;
  kit::DollParts parts_;
  eng::Obj dress_lock_, hair_lock_, accessories_lock_;
  const eng::ObjectDef* dress_fx_ = nullptr;
  const eng::ObjectDef* hair_fx_ = nullptr;
  const eng::ObjectDef* necklace_fx_ = nullptr;
  const eng::ObjectDef* earrings_fx_ = nullptr;
  const eng::ObjectDef* finish_fx_ = nullptr;
  const eng::ObjectDef* button_fx_ = nullptr;
  int dress_page_ = 1;  // 1 to 3
  bool store_in_scene_ = true;
  bool finishing_ = false;
  float bubble_home_x_ = 0;
};

}  // namespace dress_up
