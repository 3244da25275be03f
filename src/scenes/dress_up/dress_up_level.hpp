#pragma once
// The two dress-up levels: a doll beside a shelf of dresses, hair styles, necklaces and earrings. Tapping an item
// puts it on the doll (or takes it off again) and writes the choice into the game state; the Done button starts the
// finish show and returns to the level select. One script for both dolls, driven by a Doll table.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/doll_parts.hpp"
#include "kit/unlock_panel.hpp"

namespace dress_up {

// One category of shelf items: the item prefix, the sprites it puts on, and where the choice goes.
struct Wardrobe {
  const char* prefix;        // "CED": items are named prefix + anything + their choice
  const char* path;          // + choice
  const char* default_path;  // what taking it off shows; nullptr: taking it off hides the part
  const char* back_path;     // hair only: the back hair follows the front
  const char* back_default;
  state::Choice state::Outfit::*choice;
};

// What a tap on a category button shows: the shelf picture, the shelf page, whether the pages turn.
enum class Category { dresses, necklaces, hair, earrings };

// Everything in which Elsa's level and Anna's differ.
struct Doll {
  const char* scene;
  const char* name;  // the doll's scene object
  // The letter of its parts in the scene's fields ("E": "EDress", "EHair", ...).
  const char* part_letter;
  state::DollName doll;
  state::Level level;
  Wardrobe dress, hair, necklace, earrings;
  state::ItemGroup dresses_group, hair_group, accessories_group;
  kit::Opening opening;
  // Whether taking a dress or hair off switches the Done button on, as putting it on does.
  bool take_off_shows_done;
  // The debug line each level writes: the dress page after "Prev" (Elsa), the shelf picture after "HairBtn" (Anna).
  bool logs_page_after_prev;
  bool logs_shelf_after_hair;
};

extern const Doll kElsa;
extern const Doll kAnna;

class DressUpLevel final : public kit::RewardedLevel {
 public:
  DressUpLevel(kit::GameContext& game, const Doll& doll);
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override {
    reward_step();
    handle_input();
  }
  // What this script needs of the doll's scene file.
  static kit::SceneNeeds needs(const Doll& doll);

 private:
  static std::span<const kit::Lookup<DressUpLevel>> lookups();
  static std::span<const std::pair<const char*, eng::Obj DressUpLevel::*>> object_fields();
  static std::span<const std::pair<const char*, const eng::ObjectDef* DressUpLevel::*>> template_fields();
  std::vector<kit::LockGroup> lock_groups() override;
  void layout() override;
  void on_tap(const std::string& name) override;
  void wear(const std::string& item);
  void turn_page(int step);
  void show_category(Category c);
  void show_shelf_page(int child);
  void mark_worn();
  void swap_rule(const Wardrobe& w, eng::Obj part, eng::Obj back, const eng::ObjectDef* fx, char choice);
  void toggle_rule(const Wardrobe& w, eng::Obj part, const eng::ObjectDef* fx, char choice, bool shows_done);
  eng::Sequence finish();

  const Doll& doll_;
  state::Outfit& outfit_;
  std::array<eng::Obj, 6> shelf_pages_;  // dress pages 1-3, hair, necklaces, earrings
  eng::Obj shelf_group_, shelf_picture_, done_button_, next_button_, prev_button_;
  eng::Obj doll_obj_, done_backdrop_, store_button_, top_ui_, bubble_, category_marker_;
  // The doll's parts.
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
