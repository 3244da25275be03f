#pragma once
// The level select: three level buttons; the open level's button is unlocked 3 s after the screen starts and
// enters that level behind the curtain, after the interstitial.

#include <memory>
#include <optional>

#include "kit/scene_kit.hpp"
#include "services/ads.hpp"

class LevelSelect final : public kit::SceneKit {
 public:
  // The one level the screen lets the player enter: 1 Elsa, 2 Anna, 3 snowman.
  static inline int levels = 0;

  eng::Obj Level1, Level2, Level3;
  eng::Obj level;  // the level pad
  eng::Obj Top_UI;
  const eng::Sprite* Level1U = nullptr;
  const eng::Sprite* Level2U = nullptr;
  const eng::Sprite* Level3U = nullptr;
  std::string hitname;
  const eng::ObjectDef* Unlock_fx = nullptr;
  std::unique_ptr<ads::Interstitial> interstitialAd;

  void declare_fields(Fields& f) override { f.templates["Unlock_fx"] = &Unlock_fx; }
  void scene_start() override;
  void update() override;

  void Display_InterstitialAD();
  eng::Sequence ChangeSprite();
  // CallLevel1, CallLevel2 and CallLevel3: one sequence for the three levels.
  eng::Sequence CallLevel(int n);
  eng::Sequence transout();
  eng::Sequence transin();

 private:
  void RequestInterstitial();
  void layout();
};
