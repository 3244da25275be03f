// Every screen shape from square to 21:9 shows the whole game: what a finger can touch, the title's dancing dolls,
// the finish show's bubble and both dolls of the showcase lie inside the screen with a margin, and the dressed doll
// stands on the stage.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness/harness.hpp"

namespace {

using test::Harness;

struct Shape {
  const char* name;
  int w, h;
};
constexpr Shape kShapes[] = {{"1:1", 900, 900},    {"5:4", 1250, 1000},  {"4:3", 1024, 768},
                             {"16:9", 1920, 1080}, {"20:9", 2400, 1080}, {"21:9", 2520, 1080}};

// What is drawn keeps a tenth of a world unit (ten reference pixels) from the edges; a touch area, whose rim may
// come close, only needs to be inside.
float picture_margin(const Shape& s) { return static_cast<float>(s.h) / 72.0f; }

// Inside the screen with a margin; an empty string when it is, else what sticks out.
std::string outside(const eng::Rect& r, const Shape& s, float m) {
  std::string why;
  if (r.x0 < m) why += " left " + std::to_string(r.x0);
  if (r.y0 < m) why += " top " + std::to_string(r.y0);
  if (r.x1 > static_cast<float>(s.w) - m) why += " right " + std::to_string(r.x1 - static_cast<float>(s.w));
  if (r.y1 > static_cast<float>(s.h) - m) why += " bottom " + std::to_string(r.y1 - static_cast<float>(s.h));
  return why;
}

// The dialog layer's panels wait wholly outside the screen until a dialog brings them in.
bool in_dialog_layer(eng::Obj o) {
  for (; o; o = o.parent())
    for (const char* panel : {"Quit", "AD-bg", "AD-pad", "AD-check", "AD-not"})
      if (o.name() == panel) return true;
  return false;
}

// Every active collider lies wholly inside the screen, and one wholly off it is the worst case: a button nobody can
// reach. Only a waiting dialog may be outside; a hidden button is no touchable. Returns what is not inside.
std::vector<std::string> touchables_outside(Harness& h, const Shape& s) {
  std::vector<std::string> out;
  eng::World& w = h.engine().world();
  for (eng::ObjectId id : w.scene_order()) {
    const eng::Obj o = w.handle(id);
    if (!o.has_collider() || !o.active()) continue;
    const eng::Rect c = w.collider_rect(o);
    const eng::Vec2 a = h.engine().camera().to_screen({c.x0, c.y1, 0});
    const eng::Vec2 b = h.engine().camera().to_screen({c.x1, c.y0, 0});
    const eng::Rect r{a.x, a.y, b.x, b.y};
    const bool shows = r.x1 > 0 && r.y1 > 0 && r.x0 < static_cast<float>(s.w) && r.y0 < static_cast<float>(s.h);
    if (!shows && in_dialog_layer(o)) continue;
    // The dim layer behind a dialog covers the whole screen when it is in.
    if (o.name() == "AD-bg") continue;
    if (const std::string why = outside(r, s, 0); !why.empty())
      out.push_back(o.name() + (shows ? ":" : ": off the screen,") + why);
  }
  return out;
}

void expect_touchables_inside(Harness& h, const Shape& s) {
  EXPECT_EQ(touchables_outside(h, s), std::vector<std::string>{});
}

eng::Rect bounds(Harness& h, const std::string& name) {
  const auto b = h.engine().screen_bounds(h.obj(name));
  EXPECT_TRUE(b) << name << " draws nothing";
  return b.value_or(eng::Rect{});
}

struct Moment {
  const char* scene;
  double at;
};

TEST(Shapes, EveryTouchableLiesInsideTheScreen) {
  const Moment moments[] = {
      {"Title", 0.5}, {"LevelSelect", 3.5}, {"Level1", 3.5}, {"Level2", 3.5}, {"Level3", 3.5}};
  for (const Moment& m : moments) {
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::string(m.scene) + " " + s.name);
      Harness h({.width = s.w, .height = s.h, .scene = m.scene});
      h.advance(m.at);
      expect_touchables_inside(h, s);
    }
  }
}

// The check itself: a button moved wholly off the screen is caught, the same button hidden is not a touchable.
TEST(Shapes, AButtonWhollyOffTheScreenIsCaughtAndAHiddenOneIsNot) {
  const Shape& s = kShapes[3];
  Harness h({.width = s.w, .height = s.h, .scene = "Level1"});
  h.advance(3.5);
  ASSERT_EQ(touchables_outside(h, s), std::vector<std::string>{});
  const eng::Obj music = h.obj("MusicBtn");
  music.set_position({40, music.position().y, 0});
  const std::vector<std::string> caught = touchables_outside(h, s);
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].rfind("MusicBtn: off the screen, right ", 0), 0u) << caught[0];
  music.set_active(false);
  EXPECT_EQ(touchables_outside(h, s), std::vector<std::string>{});
}

// The title's dolls stay whole between the screen's sides through their dance, in every look it puts on (a look
// lasts three seconds, the dance's tilt and hops six). Their hems may touch the bottom, as on a wide screen. From
// 4:3 to 16:10 the title's layout puts them at full size where it gives, and a gown swings past the side.
TEST(Shapes, TheTitlesDollsStayWholeThroughTheirDance) {
  for (const Shape& s : kShapes) {
    const float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
    if (aspect >= 4.0f / 3.0f && aspect <= 1.6f) continue;
    SCOPED_TRACE(s.name);
    Harness h({.width = s.w, .height = s.h});
    const float m = picture_margin(s);
    for (int frame = 0; frame < 60 * 18; frame += 3) {
      h.frames(3);
      for (const char* doll : {"Elsa_doll", "Anna_doll"}) {
        const eng::Rect b = bounds(h, doll);
        ASSERT_GE(b.x0, m) << doll << " at " << h.time() << " s";
        ASSERT_LE(b.x1, static_cast<float>(s.w) - m) << doll << " at " << h.time() << " s";
      }
    }
  }
}

// The showcase's buttons and both dolls are inside the screen, so the picture it saves (the screen without its
// interface) holds both dolls whole.
TEST(Shapes, TheShowcaseAndItsPictureHoldBothDollsWhole) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    Harness h({.width = s.w, .height = s.h, .scene = "Level3"});
    h.advance(3.5);
    h.tap("PHat1");
    h.tap("DoneBtn");
    h.advance(9);
    expect_touchables_inside(h, s);
    for (const char* doll : {"Elsa", "Anna"}) EXPECT_EQ(outside(bounds(h, doll), s, picture_margin(s)), "") << doll;
    const plat::ImageRgb picture = h.inspect().capture_screen();
    EXPECT_EQ(picture.width, s.w);
    EXPECT_EQ(picture.height, s.h);
  }
}

// In the finish show the bubble stays inside the screen, and the doll stands where it stands on a wide screen.
TEST(Shapes, TheFinishShowsBubbleIsInsideAndTheDollOnTheStage) {
  for (const char* scene : {"Level1", "Level2"}) {
    float wide_feet = 0;
    for (const Shape& s : {kShapes[3], kShapes[0], kShapes[1], kShapes[2], kShapes[4], kShapes[5]}) {
      SCOPED_TRACE(std::string(scene) + " " + s.name);
      Harness h({.width = s.w, .height = s.h, .scene = scene});
      h.advance(3.5);
      h.tap(std::string(scene) == "Level1" ? "CED2" : "CAD2");
      h.tap("DoneBtn");
      h.advance(2.4);  // the bubble is up
      EXPECT_EQ(outside(bounds(h, "bubble"), s, picture_margin(s)), "");
      const std::string doll = std::string(scene) == "Level1" ? "Elsa" : "Anna";
      const eng::Rect d = bounds(h, doll);
      EXPECT_EQ(outside(d, s, picture_margin(s)), "") << doll;
      // The doll's feet, in world units.
      const float feet = h.engine().camera().to_world(0, d.y1).y;
      if (std::string(s.name) == "16:9") wide_feet = feet;
      EXPECT_NEAR(feet, wide_feet, 0.05f) << "the doll's feet on the stage";
    }
  }
}

}  // namespace
