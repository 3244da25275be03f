#include "scenes/dress_up/dress_up_level.hpp"

#include "kit/marks.hpp"

namespace dress_up {

DressUpLevel::DressUpLevel(kit::GameContext& game, const Doll& doll)
    : RewardedLevel(game, kit::PanelClicks::silent), doll_(doll), outfit_(game.state.outfit(doll.doll)) {}

namespace {
// The buttons a tap on which the level handles itself.
constexpr const char* kNext = "Next";
constexpr const char* kPrev = "Prev";
constexpr const char* kDresses = "DressBtn";
constexpr const char* kHair = "HairBtn";
constexpr const char* kNecklaces = "ChainBtn";
constexpr const char* kEarrings = "StudBtn";
constexpr const char* kDone = "DoneBtn";
// The shelf's pages, in the order the categories show them: three of dresses, hair, necklaces, earrings.
constexpr const char* kShelfPages[] = {"DressPage1", "DressPage2", "DressPage3", "HairPage", "ChainPage", "StudPage"};
constexpr const char* kDressShelf = "Sprites/UI/Shelf0";
constexpr const char* kAccessoryShelf = "Sprites/UI/Shelf1";
}  // namespace

std::span<const kit::Lookup<DressUpLevel>> DressUpLevel::lookups() {
  static const kit::Lookup<DressUpLevel> table[] = {
      {kDone, &DressUpLevel::done_button_},
      {"MGBtn", &DressUpLevel::store_button_},
      {"Done_bg", &DressUpLevel::done_backdrop_},
      {"active", &DressUpLevel::category_marker_},
      {"ShelfItems", &DressUpLevel::shelf_group_},
      {"Shelf", &DressUpLevel::shelf_picture_},
      {kNext, &DressUpLevel::next_button_},
      {kPrev, &DressUpLevel::prev_button_},
      {"Top UI", &DressUpLevel::top_ui_},
  };
  return table;
}

std::span<const std::pair<const char*, eng::Obj DressUpLevel::*>> DressUpLevel::object_fields() {
  static const std::pair<const char*, eng::Obj DressUpLevel::*> table[] = {
      {"bubble", &DressUpLevel::bubble_},
      {"D_lock", &DressUpLevel::dress_lock_},
      {"H_lock", &DressUpLevel::hair_lock_},
      {"A_lock", &DressUpLevel::accessories_lock_},
  };
  return table;
}

std::span<const std::pair<const char*, const eng::ObjectDef* DressUpLevel::*>> DressUpLevel::template_fields() {
  static const std::pair<const char*, const eng::ObjectDef* DressUpLevel::*> table[] = {
      {"Dress_fx", &DressUpLevel::dress_fx_},   {"Hair_fx", &DressUpLevel::hair_fx_},
      {"Nex_fx", &DressUpLevel::necklace_fx_},  {"Earing_fx", &DressUpLevel::earrings_fx_},
      {"Finish_fx", &DressUpLevel::finish_fx_}, {"btn_fx", &DressUpLevel::button_fx_},
  };
  return table;
}

kit::SceneNeeds DressUpLevel::needs(const Doll& doll) {
  kit::SceneNeeds n{doll.scene};
  add_common_needs(n);
  add_panel_needs(n);
  n.add(lookups());
  n.objects.push_back({doll.name});
  // Pages are found in any state: all but the first start hidden.
  for (const char* page : kShelfPages) n.objects.push_back({page, 0, -1, false});
  n.tapped.insert(n.tapped.end(), {kNext, kPrev, kDresses, kHair, kNecklaces, kEarrings, kDone, "fbBtn", "MGBtn"});
  for (const auto& [name, member] : object_fields()) n.object_fields.push_back(name);
  kit::add_doll_part_fields(n, doll.part_letter);
  for (const auto& [name, member] : template_fields()) n.template_fields.push_back(name);
  n.sprites.insert(n.sprites.end(), {kDressShelf, kAccessoryShelf});
  for (const Wardrobe* w : {&doll.dress, &doll.hair}) {
    n.sprites.push_back(w->default_path);
    if (w->back_default) n.sprites.push_back(w->back_default);
  }
  n.sounds.insert(n.sounds.end(), {"PopupArrive", "done"});
  const auto bases = [](const Wardrobe& w) {
    return w.back_path ? std::vector<std::string>{w.path, w.back_path} : std::vector<std::string>{w.path};
  };
  n.items = {{"ShelfItems", {0, 1, 2}, doll.dress.prefix, bases(doll.dress)},
             {"ShelfItems", {3}, doll.hair.prefix, bases(doll.hair)},
             {"ShelfItems", {4}, doll.necklace.prefix, bases(doll.necklace)},
             {"ShelfItems", {5}, doll.earrings.prefix, bases(doll.earrings)}};
  return n;
}

void DressUpLevel::declare_fields(Fields& f) {
  for (const auto& [name, member] : object_fields()) f.objects[name] = &(this->*member);
  kit::bind_doll_parts(f, doll_.part_letter, parts_);
  for (const auto& [name, member] : template_fields()) f.templates[name] = &(this->*member);
}

std::vector<kit::LockGroup> DressUpLevel::lock_groups() {
  return {{doll_.dresses_group, dress_lock_}, {doll_.hair_group, hair_lock_},
          {doll_.accessories_group, accessories_lock_}};
}

void DressUpLevel::scene_start() {
  find_common_objects();
  start(opening(doll_.opening));
  find_unlock_panels();

  find_all(*this, lookups());
  bubble_home_x_ = bubble_.position().x;
  done_button_.set_active(false);

  doll_obj_ = find(doll_.name);

  // Everything a shelf tap can put on decodes in the background while the curtain opens.
  const std::string dresses = doll_.dress.path;
  engine->prefetch_sprites({dresses.substr(0, dresses.rfind('/') + 1), kDressShelf, kAccessoryShelf});

  for (int i = 0; i < 6; ++i) shelf_pages_[i] = engine->world().find_path(kShelfPages[i]);
  show_shelf_page(0);
  shelf_picture_.set_active(true);


  // The doll starts in the scene's look; the game state's choices are not put back on.
  parts_.necklace.set_active(false);
  parts_.earrings.set_active(false);
  mark_worn();

  lock_step();
  // The scene decides whether the store button shows at all.
  store_in_scene_ = static_cast<bool>(store_button_);
  fit_to_screen();
}

void DressUpLevel::layout() {
  const float a = aspect();
  const float half = half_width();
  auto put_x = [](eng::Obj o, float x) { o.set_position({x, o.position().y, 0}); };

  const float right = (half - 20 * a) / 100;
  put_x(shelf_group_, right);
  put_x(top_ui_, right);
  put_x(store_button_, (half - 40 * a) / -100);

  const float s = wide() ? 1.0f : a / 1.7f;
  // In the finish show the doll stands full size on the stage, whatever the screen's shape.
  const float doll_scale = finishing_ ? 1.0f : s;
  doll_obj_.set_local_scale({doll_scale, doll_scale, 0});
  // The bubble keeps a tenth of a unit from the right edge of a narrow screen.
  if (const eng::Sprite* b = bubble_.sprite()) {
    const float pivot = bubble_.get()->sprite->pivot.x;
    const float reach = b->width * (float(b->trim.x + b->trim.w) / float(b->pixels_w) - pivot);
    put_x(bubble_, std::min(bubble_home_x_, half / 100 - 0.1f - reach));
  }
  // The finish show has the doll glide to the middle and the store button go.
  if (!finishing_) put_x(doll_obj_, (wide() ? 100 - 0.5f * half : -0.5f * half) / 100);
  const float k = wide() ? 1.0f : a > 1.38f ? a / 1.6f : a / 1.4f;
  shelf_group_.set_local_scale({k, k, 0});
  store_button_.set_active(store_in_scene_ && wide() && !finishing_);
}

void DressUpLevel::on_tap(const std::string& name) {
  if (name == kNext) {
    turn_page(+1);
  } else if (name == kPrev) {
    turn_page(-1);
    if (doll_.logs_page_after_prev) engine->log(std::to_string(dress_page_));
  } else if (name == kHair) {
    show_category(Category::hair);
    if (doll_.logs_shelf_after_hair) engine->log(shelf_picture_.sprite_name());
  } else if (name == kNecklaces) {
    show_category(Category::necklaces);
  } else if (name == kDresses) {
    show_category(Category::dresses);
    dress_page_ = 1;
  } else if (name == kEarrings) {
    show_category(Category::earrings);
  } else if (name == kDone) {
    clone_fx(button_fx_, tapped.position());
    start(finish());
  } else if (!shared_tap(name) && name.size() >= 3) {
    wear(name);
  }
}

// A shelf item: its name's first three letters say the category, its last character the choice.
void DressUpLevel::wear(const std::string& item) {
  const std::string prefix = item.substr(0, 3);
  const char choice = item.back();
  if (prefix == doll_.dress.prefix) swap_rule(doll_.dress, parts_.dress, {}, dress_fx_, choice);
  else if (prefix == doll_.hair.prefix) swap_rule(doll_.hair, parts_.hair, parts_.back_hair, hair_fx_, choice);
  else if (prefix == doll_.necklace.prefix) toggle_rule(doll_.necklace, parts_.necklace, necklace_fx_, choice, true);
  // No earring tap switches the Done button on.
  else if (prefix == doll_.earrings.prefix) toggle_rule(doll_.earrings, parts_.earrings, earrings_fx_, choice, false);
  mark_worn();
}

// ---- the shelf -----------------------------------------------------------------------------------------------

void DressUpLevel::show_shelf_page(int child) {
  for (int i = 0; i < 6; ++i) shelf_pages_[i].set_active(i == child);
}

// The three dress pages go round in both directions; the other shelves keep their state.
void DressUpLevel::turn_page(int step) {
  dress_page_ = (dress_page_ - 1 + step + 3) % 3 + 1;
  for (int i = 0; i < 3; ++i) shelf_pages_[i].set_active(i == dress_page_ - 1);
}

void DressUpLevel::show_category(Category c) {
  struct Shelf {
    const char* picture;
    int page;
    bool pages_turn;
  };
  static constexpr Shelf kShelves[] = {
      {kDressShelf, 0, true},       // dresses
      {kAccessoryShelf, 4, false},  // necklaces
      {kAccessoryShelf, 3, false},  // hair
      {kAccessoryShelf, 5, false},  // earrings
  };
  const Shelf& shelf = kShelves[static_cast<int>(c)];
  category_marker_.set_position(tapped.position());
  shelf_picture_.set_sprite(load_sprite(shelf.picture));
  show_shelf_page(shelf.page);
  next_button_.set_active(shelf.pages_turn);
  prev_button_.set_active(shelf.pages_turn);
}

void DressUpLevel::mark_worn() {
  kit::mark_worn(shelf_group_, {{doll_.dress.prefix, parts_.dress}, {doll_.hair.prefix, parts_.hair},
                                {doll_.necklace.prefix, parts_.necklace}, {doll_.earrings.prefix, parts_.earrings}});
}

// ---- dressing ------------------------------------------------------------------------------------------------

namespace {
// The worn item is told by the last character of the part's sprite name; default sprites end in a letter.
bool wears(eng::Obj part, char choice) {
  const std::string worn = part.sprite_name();
  return !worn.empty() && worn.back() == choice;
}
}  // namespace

// Dress and hair: a second tap on the worn item brings the default look back, without an effect.
void DressUpLevel::swap_rule(const Wardrobe& w, eng::Obj part, eng::Obj back, const eng::ObjectDef* fx, char choice) {
  const bool taking_off = wears(part, choice);
  const std::string suffix(1, choice);
  if (taking_off) {
    part.set_sprite(load_sprite(w.default_path));
    if (w.back_path) back.set_sprite(load_sprite(w.back_default));
    outfit_.*w.choice = state::kDefaultLook;
  } else {
    clone_fx(fx, doll_obj_.position());
    part.set_sprite(load_sprite(w.path + suffix));
    if (w.back_path) back.set_sprite(load_sprite(w.back_path + suffix));
    outfit_.*w.choice = choice;
  }
  if (!taking_off || doll_.take_off_shows_done) done_button_.set_active(true);
}

// Necklace and earrings: the effect plays on every tap; the worn item is taken off by hiding the part.
void DressUpLevel::toggle_rule(const Wardrobe& w, eng::Obj part, const eng::ObjectDef* fx, char choice,
                               bool shows_done) {
  const bool worn = part.active() && wears(part, choice);
  clone_fx(fx, doll_obj_.position());
  part.set_sprite(load_sprite(w.path + std::string(1, choice)));
  part.set_active(!worn);
  outfit_.*w.choice = worn ? state::kDefaultLook : choice;
  if (shows_done) done_button_.set_active(true);
}

}  // namespace dress_up
