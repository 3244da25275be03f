#include "scenes/snowman/snowman_level.hpp"

#include "kit/items.hpp"
#include "kit/marks.hpp"
#include "kit/scene_names.hpp"

#include <span>
#include <tuple>

namespace snowman {

namespace {

// What the debug log says about an item tap (one line per tap, nothing depends on it).
enum class Diagnostic { sprite_path, sprite_name, item_name_length };

struct ItemRule {
  const char* prefix;
  eng::Obj SnowmanLevel::Slots::*slot;
  const char* item_path;     // + the item's suffix
  const char* default_path;  // what a second tap on the worn item puts back
  eng::Obj SnowmanLevel::Slots::*paired;  // a bow and a scarf are never worn together
  Diagnostic diagnostic;
};

using Slots = SnowmanLevel::Slots;
// In the order of the panels' pages and the category buttons.
const ItemRule kItemRules[] = {
    {"PHat", &Slots::hat, "Sprites/Level3/Hat", "Sprites/Level3/DeHat", nullptr, Diagnostic::sprite_path},
    {"PBow", &Slots::bow, "Sprites/Level3/SMBow", "Sprites/Level3/DeBow", &Slots::scarf, Diagnostic::sprite_name},
    {"PHan", &Slots::hand, "Sprites/Level3/SMHand", "Sprites/Level3/DeHand", nullptr, Diagnostic::sprite_path},
    {"PSca", &Slots::scarf, "Sprites/Level3/SMScarf", "Sprites/Level3/DeScarf", &Slots::bow, Diagnostic::sprite_path},
    {"PBtn", &Slots::button, "Sprites/Level3/SBtn", "Sprites/Level3/DEBtn", nullptr, Diagnostic::item_name_length},
};

const char* const kCategoryButtons[] = {"HatBtn", "BowBtn", "HandBtn", "ScarfBtn", "BtnBtn"};
// The item panels: one page per category, in the category buttons' order, then the panel's backdrop.
constexpr const char* kLeftPages[] = {"HatPageL", "BowPageL", "HandPageL", "ScarfPageL", "BtnPageL"};
constexpr const char* kRightPages[] = {"HatPageR", "BowPageR", "HandPageR", "ScarfPageR", "BtnPageR"};
constexpr const char* kLeftPanel = "PanelItem_L";
constexpr const char* kRightPanel = "PanelItem_R";
constexpr const char* kStore = "MG_btn";
constexpr const char* kDone = "DoneBtn";
constexpr const char* kPicture = "DownloadBtn";
constexpr const char* kReplay = "ReLoadBtn";
constexpr const char* kDecorFx = "Snow_decor_FX";
constexpr const char* kButtonFx = "btn_fx";
constexpr const char* kScarfLock = "S_lock";
// The panels' and the side buttons' margin from the screen's sides, in reference pixels.
constexpr float kSideMargin = 20;
// The picture button's place in its row (world units): beside the store button, or alone.
constexpr eng::Vec3 kPictureBesideStore{2.448f, 0, 0};
constexpr eng::Vec3 kPictureAlone{1, 0, 0};
// The narrowest screen that shows the store button, and the screen the snowman is drawn for.
constexpr float kStoreAspect = 1.3f;
constexpr float kSnowmanArtAspect = 1.5f;
constexpr const char* kHatLock = "H_lock";

}  // namespace

std::span<const kit::Lookup<SnowmanLevel>> SnowmanLevel::lookups() {
  static const kit::Lookup<SnowmanLevel> table[] = {
      {"SnowMan_", &SnowmanLevel::snowman_},
      {kPicture, &SnowmanLevel::picture_button_},
      {kReplay, &SnowmanLevel::replay_button_},
      {"CatBtns", &SnowmanLevel::category_group_},
      {"Top UI", &SnowmanLevel::top_ui_},
      {"Right_UI", &SnowmanLevel::right_ui_},
      {"Left_UI", &SnowmanLevel::left_ui_},
      {kLeftPanel, &SnowmanLevel::left_panel_},
      {kRightPanel, &SnowmanLevel::right_panel_},
      {"PanelL", &SnowmanLevel::left_backdrop_},
      {"PanelR", &SnowmanLevel::right_backdrop_},
      {"Anna", &SnowmanLevel::anna_doll_},
      {"Elsa", &SnowmanLevel::elsa_doll_},
      {kDone, &SnowmanLevel::done_button_},
  };
  return table;
}

// The scene's fields: the snowman's decoration slots and the dolls' parts, under their design names.
std::span<const std::pair<const char*, eng::Obj SnowmanLevel::*>> SnowmanLevel::object_fields() {
  static const std::pair<const char*, eng::Obj SnowmanLevel::*> table[] = {
      {kScarfLock, &SnowmanLevel::scarf_lock_}, {kHatLock, &SnowmanLevel::hat_lock_},
  };
  return table;
}

namespace {
using FieldsOf = std::pair<const char*, eng::Obj SnowmanLevel::Slots::*>;
const FieldsOf kSlotFields[] = {{"Hat", &Slots::hat},     {"Bow", &Slots::bow}, {"Hand", &Slots::hand},
                                {"Scarf", &Slots::scarf}, {"Btn", &Slots::button}};
}  // namespace

kit::SceneNeeds SnowmanLevel::needs() {
  kit::SceneNeeds n{scenes::kSnowmanLevel};
  add_common_needs(n);
  add_panel_needs(n);
  n.add(lookups());
  // Found in any state: the scene may give it hidden.
  n.objects.push_back({kStore, 0, -1, false});
  // Pages are found in any state: all but the first start hidden.
  for (const auto* pages : {&kLeftPages, &kRightPages})
    for (const char* page : *pages) n.objects.push_back({page, 0, -1, false});
  for (const char* button : kCategoryButtons) {
    n.objects.push_back({button});
    n.tapped.push_back(button);
  }
  n.tapped.insert(n.tapped.end(), {"MGBtn", "fbBtn", kReplay, kPicture, kDone});
  for (const auto& [name, member] : object_fields()) n.object_fields.push_back(name);
  for (const auto& [name, member] : kSlotFields) n.object_fields.push_back(name);
  kit::add_doll_part_fields(n, kit::kElsa);
  kit::add_doll_part_fields(n, kit::kAnna);
  n.template_fields = {kDecorFx, kButtonFx};
  for (const ItemRule& rule : kItemRules) n.sprites.push_back(rule.default_path);
  n.sounds.push_back("dollin");
  for (int page = 0; page < 5; ++page)
    for (const char* panel : {kLeftPanel, kRightPanel})
      n.items.push_back({panel, {page}, kItemRules[page].prefix, {kItemRules[page].item_path}});
  return n;
}

void SnowmanLevel::declare_fields(Fields& f) {
  f.templates[kDecorFx] = &decor_fx_;
  f.templates[kButtonFx] = &button_fx_;
  for (const auto& [name, member] : object_fields()) f.objects[name] = &(this->*member);
  for (const auto& [name, member] : kSlotFields) f.objects[name] = &(slots_.*member);
  kit::bind_doll_parts(f, kit::kElsa, elsa_);
  kit::bind_doll_parts(f, kit::kAnna, anna_);
}

std::vector<kit::LockGroup> SnowmanLevel::lock_groups() {
  return {{state::ItemGroup::snowman_scarves, scarf_lock_}, {state::ItemGroup::snowman_hats, hat_lock_}};
}

void SnowmanLevel::scene_start() {
  engine->log(eng::format_time(engine->local_time(), "yyyy/MM/dd HH:mm:ss"));
  find_common_objects();
  start(opening({.curtain = kit::Curtain::already_opening, .wait = 2.0}));
  play_curtain("Trans_out");
  // The decorations a tap puts on decode while the curtain opens.
  engine->prefetch_sprites({"Sprites/Level3/"});

  find_all(*this, lookups());
  for (int i = 0; i < 5; ++i) category_buttons_[i] = find(kCategoryButtons[i]);
  // The scene may give the store button hidden (the screen fit depends on it), so a find of active objects
  // would miss it.
  store_button_ = engine->world().find_path(kStore);
  store_in_scene_ = store_button_.active();
  // The showcase brings these two.
  picture_button_.set_active(false);
  replay_button_.set_active(false);

  find_unlock_panels();

  for (int i = 0; i < 5; ++i) {
    left_pages_[i] = engine->world().find_path(kLeftPages[i]);
    right_pages_[i] = engine->world().find_path(kRightPages[i]);
  }
  show_page(0);
  bind_items();

  done_button_.set_active(false);
  slots_.bow.set_active(false);

  dress_dolls();
  fit_to_screen();
  lock_step();
}

// Every item on the panels' pages, with its category.
void SnowmanLevel::bind_items() {
  for (int page = 0; page < 5; ++page)
    for (const auto* pages : {&left_pages_, &right_pages_})
      for (const kit::NumberedItem& item : kit::numbered_items((*pages)[page], kItemRules[page].prefix))
        items_.push_back({item.object, page, item.number});
}

void SnowmanLevel::dress_dolls() {
  const auto load = [this](const std::string& path) { return load_sprite(path); };
  kit::put_on(elsa_, kit::kElsa, game.state.elsa, load);
  kit::put_on(anna_, kit::kAnna, game.state.anna, load);
}

void SnowmanLevel::layout() {
  const float a = aspect();
  auto put_x = [](eng::Obj o, float x) { o.set_position({x, o.position().y, 0}); };
  for (eng::Obj o : {left_panel_, left_ui_}) put_x(o, x_from_side(-1, kSideMargin));
  for (eng::Obj o : {right_panel_, top_ui_, right_ui_}) put_x(o, x_from_side(+1, kSideMargin));

  // Where the picture button sits follows whether the scene has a store button; the store button shows on
  // wide screens and hides on the narrowest.
  picture_button_.set_local_position(store_in_scene_ ? kPictureBesideStore : kPictureAlone);
  if (!taking_picture_) store_button_.set_active(wide() || (store_in_scene_ && a >= kStoreAspect));

  if (dolls_in_) {
    put_x(elsa_doll_, showcase_x(-1));
    put_x(anna_doll_, showcase_x(+1));
  }
  const float s = fit_scale();
  anna_doll_.set_local_scale({s, s, 0});
  elsa_doll_.set_local_scale({s, s, 0});
  category_group_.set_local_scale({s, s, wide() ? 1.0f : 0.0f});
  const float k = fit_scale(kSnowmanArtAspect);
  snowman_.set_local_scale({k, k, wide() ? 1.0f : 0.0f});
}

void SnowmanLevel::show_page(int page) {
  for (int i = 0; i < 5; ++i) {
    left_pages_[i].set_active(i == page);
    right_pages_[i].set_active(i == page);
  }
}

void SnowmanLevel::on_tap(eng::Obj hit) {
  for (int page = 0; page < 5; ++page) {
    if (hit == category_buttons_[page]) {
      show_page(page);
      kit::mark_chosen(category_buttons_, category_buttons_[page]);
      break;
    }
  }
  shared_tap(hit);
  if (hit == replay_button_) start(replay());
  if (hit == picture_button_) start(take_picture());
  for (const Item& item : items_)
    if (item.object == hit) decorate(item);
  if (hit == done_button_) {
    clone_fx(button_fx_, tapped.position());
    start(showcase());
  }
}

void SnowmanLevel::decorate(const Item& item) {
  const ItemRule& rule = kItemRules[item.category];
  const eng::Obj slot = slots_.*rule.slot;
  if (rule.paired && (slots_.*rule.paired).active()) (slots_.*rule.paired).set_active(false);
  const eng::Sprite* worn = slot.sprite();
  switch (rule.diagnostic) {
    case Diagnostic::sprite_path: engine->log(worn ? worn->path : "no sprite"); break;
    case Diagnostic::sprite_name: engine->log(worn ? worn->name : "no sprite"); break;
    case Diagnostic::item_name_length: engine->log(std::to_string(item.object.name().size())); break;
  }
  // A second tap on the item shown puts the slot's default back, hidden or not.
  const std::string item_sprite = rule.item_path + std::to_string(item.number);
  if (kit::shows_sprite(slot, item_sprite)) {
    slot.set_sprite(load_sprite(rule.default_path));
  } else {
    clone_fx(decor_fx_, snowman_.position());
    slot.set_sprite(load_sprite(item_sprite));
  }
  if (rule.paired) slot.set_active(true);
  done_button_.set_active(true);
}

}  // namespace snowman
