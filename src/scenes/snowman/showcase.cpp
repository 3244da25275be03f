// The end of the game: the showcase, the saved picture and the replay.
#include "scenes/snowman/level3.hpp"
#include "state/game_state.hpp"

eng::Sequence Level3::DollIN() {
  canclick = false;
  co_await wait(0.5);
  for (int i = 0; i < 5; ++i) {
    panelitems_L[i].set_active(false);
    panelitems_R[i].set_active(false);
  }
  for (const eng::Obj& b : {HatBtn, HandBtn, BowBtn, BtnBtn, ScarfBtn, panel1, panel2, Donebtn}) b.set_active(false);
  play_curtain("Trans_in");
  co_await wait(5);
  play_curtain("Trans_out");
  co_await wait(2);
  canclick = true;
  download.set_active(true);
  replay.set_active(true);
  // The dolls' entrance plays whatever the music button says.
  clip = load_clip("Audio/dollin");
  AS.play_once(clip);
  Elsa.move_to({.x = elsa_x, .time = 1.0f, .ease = eng::Ease::in_out_back});
  Anna.move_to({.x = anna_x, .time = 1.0f, .ease = eng::Ease::in_out_back});
}

eng::Sequence Level3::ReplayState() {
  clone_fx(btn_fx, clickobject.position());
  // Taps stay on; only Back is refused on the way out.
  Can_Exit = false;
  PrincessGameManager::Reloadgame = true;
  co_await wait(0.8);
  PrincessGameManager::level1complete = false;
  PrincessGameManager::level2complete = false;
  PrincessGameManager::level3complete = false;
  for (std::string* choice : {&PrincessGameManager::AnnaDress, &PrincessGameManager::ElsaDress,
                              &PrincessGameManager::AnnaHair, &PrincessGameManager::ElsaHair,
                              &PrincessGameManager::AnnaChain, &PrincessGameManager::AnnaStud,
                              &PrincessGameManager::ElsaChain, &PrincessGameManager::ElsaStud})
    *choice = "0";
  play_curtain("Trans_in");
  engine->prefetch_scene("Title");
  co_await wait(5);
  engine->load_scene("Title");
}

eng::Sequence Level3::ShareScreenshot() {
  canclick = false;
  clone_fx(btn_fx, download.position());
  const eng::Obj pressed = clickobject;
  pressed.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = 0.2f});
  co_await wait(0.2);
  pressed.scale_to({.scale = {1, 1, 1}, .time = 0.2f});
  co_await wait(0.8);
  // The picture shows the showcase, not the buttons.
  for (const eng::Obj& o : {Right_UI, MG_btn, download, Top_UI}) o.set_active(false);
  co_await wait(0.3);
  save_picture();
  co_await wait(0.5);
  for (const eng::Obj& o : {Right_UI, MG_btn, download, Top_UI}) o.set_active(true);
  canclick = true;
}

void Level3::save_picture() {
  const std::string stem = "Quellory " + eng::format_time(engine->local_time(), "dd-MM-yyyy_hh-mm-ss");
  // A new name for every picture (12 hours apart or twice in a second), and nothing half-written on failure. The
  // toast waits for the file; it may come after this scene has gone, so it holds only the engine.
  eng::Engine* e = engine;
  e->save_screen(stem, [e](const eng::SaveResult& saved) {
    e->toast(saved.ok ? "Photo saved at  " + e->data_dir() : "Could not save the photo");
  });
}
