#include "scenes/dress_up/dress_up_level.hpp"

#include "kit/marks.hpp"

namespace dress_up {

using kit::Part;

DressUpLevel::DressUpLevel(kit::GameContext& game, const DollLevel& level)
    : RewardedLevel(game, kit::PanelClicks::silent),
      level_(level),
      doll_(*level.doll),
      outfit_(game.state.outfit(level.doll->name)) {}

namespace {
// The buttons a tap on which the level handles itself.
constexpr const char* kNext = "Next";
constexpr const char* kPrev = "Prev";
constexpr const char* kDone = "DoneBtn";
// In Category's order: dresses, necklaces, hair, earrings.
constexpr const char* kCategoryButtons[] = {"DressBtn", "ChainBtn", "HairBtn", "StudBtn"};
// The shelf's pages, in the order the categories show them: three of dresses, hair, necklaces, earrings.
constexpr const char* kShelfPages[] = {"DressPage1", "DressPage2", "DressPage3", "HairPage", "ChainPage", "StudPage"};
constexpr Part kPageParts[] = {Part::dress, Part::dress, Part::dress, Part::hair, Part::necklace, Part::earrings};
constexpr const char* kDressShelf = "Sprites/UI/Shelf0";
// Margins from the screen's sides, in reference pixels: the shelf and the top buttons on the right, the store
// button on the left.
constexpr float kShelfMargin = 20;
constexpr float kStoreMargin = 40;
// The shelf is drawn for a 1.6 screen, and for a 1.4 one below screens of 1.38.
constexpr float kShelfArtAspect = 1.6f;
constexpr float kShelfStepAspect = 1.38f;
constexpr float kNarrowShelfArtAspect = 1.4f;
// The finish show's bubble keeps this far (world units) from the right edge of a narrow screen.
constexpr float kBubbleEdgeRoom = 0.1f;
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

kit::SceneNeeds DressUpLevel::needs(const DollLevel& level) {
  const kit::Doll& doll = *level.doll;
  kit::SceneNeeds n{level.scene};
  add_common_needs(n);
  add_panel_needs(n);
  n.add(lookups());
  n.objects.push_back({doll.object});
  // Pages are found in any state: all but the first start hidden.
  for (const char* page : kShelfPages) n.objects.push_back({page, 0, -1, false});
  n.tapped.insert(n.tapped.end(), {kNext, kPrev, kDone, "fbBtn", "MGBtn"});
  n.tapped.insert(n.tapped.end(), std::begin(kCategoryButtons), std::end(kCategoryButtons));
  for (const auto& [name, member] : object_fields()) n.object_fields.push_back(name);
  kit::add_doll_part_fields(n, doll);
  for (const auto& [name, member] : template_fields()) n.template_fields.push_back(name);
  n.sprites.insert(n.sprites.end(), {kDressShelf, kAccessoryShelf});
  for (Part p : {Part::dress, Part::hair, Part::back_hair}) n.sprites.push_back(*kit::default_sprite(doll, p));
  n.sounds.insert(n.sounds.end(), {"PopupArrive", "done"});
  const auto shelf = [&doll](std::vector<int> pages, std::vector<Part> parts) {
    std::vector<std::string> bases;
    for (Part p : parts) bases.push_back(kit::sprite_base(doll, p));
    return kit::ItemShelf{"ShelfItems", std::move(pages), *kit::shelf_prefix(doll, parts[0]), std::move(bases)};
  };
  n.items = {shelf({0, 1, 2}, {Part::dress}), shelf({3}, {Part::hair, Part::back_hair}),
             shelf({4}, {Part::necklace}), shelf({5}, {Part::earrings})};
  return n;
}

void DressUpLevel::declare_fields(Fields& f) {
  for (const auto& [name, member] : object_fields()) f.objects[name] = &(this->*member);
  kit::bind_doll_parts(f, doll_, parts_);
  for (const auto& [name, member] : template_fields()) f.templates[name] = &(this->*member);
}

std::vector<kit::LockGroup> DressUpLevel::lock_groups() {
  return {{level_.dresses_group, dress_lock_}, {level_.hair_group, hair_lock_},
          {level_.accessories_group, accessories_lock_}};
}

void DressUpLevel::scene_start() {
  find_common_objects();
  start(opening(level_.opening));
  find_unlock_panels();

  find_all(*this, lookups());
  bubble_home_x_ = bubble_.position().x;
  done_button_.set_active(false);
  for (std::size_t i = 0; i < category_buttons_.size(); ++i)
    category_buttons_[i] = engine->world().find_path(kCategoryButtons[i]);

  doll_obj_ = find(doll_.object);

  // Everything a shelf tap can put on decodes in the background while the curtain opens.
  engine->prefetch_sprites({doll_.folder, kDressShelf, kAccessoryShelf});

  for (int i = 0; i < 6; ++i) shelf_pages_[i] = engine->world().find_path(kShelfPages[i]);
  bind_shelf();
  show_shelf_page(0);
  shelf_picture_.set_active(true);

  // The doll starts in the scene's look; the game state's choices are not put back on, and stay as they are until
  // an item of their category is tapped.
  parts_[Part::necklace].set_active(false);
  parts_[Part::earrings].set_active(false);
  worn_ = kit::shown_outfit(parts_, doll_);
  mark_worn();

  lock_step();
  // The scene decides whether the store button shows at all.
  store_in_scene_ = static_cast<bool>(store_button_);
  fit_to_screen();
}

// Every item on the shelf's pages, with the part it dresses.
void DressUpLevel::bind_shelf() {
  for (int page = 0; page < 6; ++page) {
    const Part part = kPageParts[page];
    for (const kit::NumberedItem& item : kit::numbered_items(shelf_pages_[page], *kit::shelf_prefix(doll_, part)))
      shelf_items_.push_back({item.object, part, item.number});
  }
}

void DressUpLevel::layout() {
  const float a = aspect();
  const float half = half_width();
  auto put_x = [](eng::Obj o, float x) { o.set_position({x, o.position().y, 0}); };

  const float right = x_from_side(+1, kShelfMargin);
  put_x(shelf_group_, right);
  put_x(top_ui_, right);
  put_x(store_button_, x_from_side(-1, kStoreMargin));

  const float s = fit_scale();
  // In the finish show the doll stands full size on the stage, whatever the screen's shape.
  const float doll_scale = finishing_ ? 1.0f : s;
  doll_obj_.set_local_scale({doll_scale, doll_scale, 0});
  // The bubble keeps a tenth of a unit from the right edge of a narrow screen.
  if (const eng::Sprite* b = bubble_.sprite()) {
    const float pivot = bubble_.get()->sprite->pivot.x;
    const float reach = b->width * (float(b->trim.x + b->trim.w) / float(b->pixels_w) - pivot);
    put_x(bubble_, std::min(bubble_home_x_, half / kPixelsPerUnit - kBubbleEdgeRoom - reach));
  }
  // The doll stands a quarter of the screen left of the middle, 100 reference pixels further right on a wide
  // screen. The finish show has it glide to the middle and the store button go.
  if (!finishing_) put_x(doll_obj_, (wide() ? 100 - 0.5f * half : -0.5f * half) / kPixelsPerUnit);
  // The shelf shrinks in two steps on narrower screens.
  const float k = wide() ? 1.0f : a > kShelfStepAspect ? a / kShelfArtAspect : a / kNarrowShelfArtAspect;
  shelf_group_.set_local_scale({k, k, 0});
  store_button_.set_active(store_in_scene_ && wide() && !finishing_);
}

void DressUpLevel::on_tap(eng::Obj hit) {
  if (hit == next_button_) {
    turn_page(+1);
  } else if (hit == prev_button_) {
    turn_page(-1);
    if (level_.debug_line == DebugLine::dress_page_after_prev) engine->log(std::to_string(dress_page_));
  } else if (hit == category_buttons_[static_cast<int>(Category::hair)]) {
    show_category(Category::hair);
    if (level_.debug_line == DebugLine::shelf_picture_after_hair) engine->log(shelf_picture_.sprite_name());
  } else if (hit == category_buttons_[static_cast<int>(Category::necklaces)]) {
    show_category(Category::necklaces);
  } else if (hit == category_buttons_[static_cast<int>(Category::dresses)]) {
    show_category(Category::dresses);
    dress_page_ = 1;
  } else if (hit == category_buttons_[static_cast<int>(Category::earrings)]) {
    show_category(Category::earrings);
  } else if (hit == done_button_) {
    clone_fx(button_fx_, tapped.position());
    start(finish());
  } else if (!shared_tap(hit)) {
    for (const ShelfItem& item : shelf_items_)
      if (item.object == hit) wear(item);
  }
}

void DressUpLevel::wear(const ShelfItem& item) {
  switch (item.part) {
    case Part::dress: swap_rule(item, dress_fx_); break;
    case Part::hair: swap_rule(item, hair_fx_); break;
    case Part::necklace: toggle_rule(item, necklace_fx_, true); break;
    // No earring tap switches the Done button on.
    case Part::earrings: toggle_rule(item, earrings_fx_, false); break;
    case Part::back_hair: break;
  }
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

// An item's worn mark shows exactly while the doll wears it.
void DressUpLevel::mark_worn() {
  for (const ShelfItem& item : shelf_items_) kit::show_worn(item.object, wears(item));
}

// ---- dressing ------------------------------------------------------------------------------------------------

bool DressUpLevel::wears(const ShelfItem& item) const { return kit::state_choice(worn_, item.part) == item.number; }

// The choice goes to what the doll wears and to the game state alike; the part's sprite follows from it.
void DressUpLevel::choose(Part part, state::Choice choice) {
  kit::state_choice(worn_, part) = choice;
  kit::state_choice(outfit_, part) = choice;
  kit::put_on(parts_, doll_, worn_, [this](const std::string& path) { return load_sprite(path); },
              {.only = part, .show_chosen = true});
}

// Dress and hair: a second tap on the worn item brings the default look back, without an effect.
void DressUpLevel::swap_rule(const ShelfItem& item, const eng::ObjectDef* fx) {
  const bool taking_off = wears(item);
  if (!taking_off) clone_fx(fx, doll_obj_.position());
  choose(item.part, taking_off ? std::nullopt : std::optional(item.number));
  if (!taking_off || level_.take_off_shows_done) done_button_.set_active(true);
}

// Necklace and earrings: the effect plays on every tap; the worn item is taken off by hiding the part.
void DressUpLevel::toggle_rule(const ShelfItem& item, const eng::ObjectDef* fx, bool shows_done) {
  const bool taking_off = wears(item);
  clone_fx(fx, doll_obj_.position());
  choose(item.part, taking_off ? std::nullopt : std::optional(item.number));
  if (shows_done) done_button_.set_active(true);
}

}  // namespace dress_up
