#pragma once
// The snowman level: two item panels put hats, bows, arms, scarves and buttons on the snowman; the finish button
// starts the showcase, where both princesses slide in wearing the outfits chosen in the dress-up levels. The
// showcase saves the screen as a picture and starts a new game from the title.

#include <array>
#include <string>
#include <vector>

#include "kit/dolls.hpp"
#include "kit/unlock_panel.hpp"

namespace snowman {

class SnowmanLevel final : public kit::RewardedLevel {
 public:
  explicit SnowmanLevel(kit::GameContext& game) : RewardedLevel(game, kit::PanelClicks::with_sound) {}
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override {
    reward_step();
    handle_input();
  }
  // What this script needs of its scene file.
  static kit::SceneNeeds needs();

  // The decoration slots on the snowman, as the item rules name them.
  struct Slots {
    eng::Obj hat, bow, hand, scarf, button;
  };

 private:
  static std::span<const kit::Lookup<SnowmanLevel>> lookups();
  static std::span<const std::pair<const char*, eng::Obj SnowmanLevel::*>> object_fields();
  std::vector<kit::LockGroup> lock_groups() override;
  void layout() override;
  // A panel item, bound at scene start: its category (the page it is on) and its number.
  struct Item {
    eng::Obj object;
    int category;
    int number;
  };
  void on_tap(eng::Obj hit) override;
  void bind_items();
  void dress_dolls();
  void show_page(int page);
  void decorate(const Item& item);
  eng::Sequence showcase();
  eng::Sequence replay();
  eng::Sequence take_picture();
  void save_picture();

  Slots slots_;
  std::vector<Item> items_;
  kit::DollParts elsa_, anna_;
  eng::Obj scarf_lock_, hat_lock_;
  std::array<eng::Obj, 5> left_pages_, right_pages_;  // hats, bows, hands, scarves, buttons
  std::array<eng::Obj, 5> category_buttons_;
  eng::Obj left_panel_, right_panel_, left_backdrop_, right_backdrop_;
  eng::Obj snowman_, elsa_doll_, anna_doll_, done_button_, store_button_, picture_button_, replay_button_;
  eng::Obj category_group_, top_ui_, right_ui_, left_ui_;
  const eng::ObjectDef* decor_fx_ = nullptr;
  const eng::ObjectDef* button_fx_ = nullptr;
  bool store_in_scene_ = true;
  bool taking_picture_ = false;
  bool dolls_in_ = false;  // the showcase has brought the dolls in
  // Where a doll stands in the showcase: -1 left (Elsa), +1 right (Anna).
  float showcase_x(float side) const { return doll_x(side); }
};

}  // namespace snowman
