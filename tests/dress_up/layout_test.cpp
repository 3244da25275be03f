#include <gtest/gtest.h>

#include "dress_up.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

struct Fit {
  int w, h;
  float shelf_x, shelf_scale, doll_x, doll_scale;
  bool store_on;
  float store_x;  // placed while it was still on, even where the narrow rule then hides it
};
const Fit kFits[] = {
    // 1.6 itself is narrow; the shelf keeps full size down to 1.38 (exclusive).
    {1280, 800, 5.44f, 1.0f, -2.88f, 0.941176f, false, -5.12f},
    {1920, 1080, 6.044444f, 1.0f, -2.2f, 1.0f, true, -5.688889f},
    {1024, 768, 4.533333f, 0.952381f, -2.4f, 0.784314f, false, -4.266667f},
    {1380, 1000, 4.692f, 0.985714f, -2.484f, 0.811765f, false, -4.416f},
};

void expect_fit(Harness& h, const DollCase& d, const Fit& c) {
  const eng::Obj shelf = h.obj("ShelfItems"), top = h.obj("Top UI"), doll = h.obj(d.doll);
  const eng::Obj store = h.obj("MGBtn");
  EXPECT_NEAR(shelf.position().x, c.shelf_x, 1e-4);
  EXPECT_NEAR(top.position().x, c.shelf_x, 1e-4);
  EXPECT_NEAR(shelf.local_scale().x, c.shelf_scale, 1e-5);
  EXPECT_NEAR(shelf.local_scale().y, c.shelf_scale, 1e-5);
  EXPECT_EQ(shelf.local_scale().z, 0.0f);
  EXPECT_NEAR(doll.position().x, c.doll_x, 1e-4);
  EXPECT_NEAR(doll.local_scale().x, c.doll_scale, 1e-5);
  EXPECT_EQ(doll.local_scale().z, 0.0f);
  EXPECT_EQ(store.active(), c.store_on);
  EXPECT_NEAR(store.position().x, c.store_x, 1e-4);
  // y stays where the scene has it, z goes to 0.
  EXPECT_FLOAT_EQ(doll.position().y, -0.5f);
  EXPECT_FLOAT_EQ(shelf.position().y, 0.0f);
  EXPECT_FLOAT_EQ(top.position().y, 3.05f);
  EXPECT_FLOAT_EQ(store.position().y, 3.05f);
  for (const eng::Obj& o : {shelf, top, doll, store}) EXPECT_EQ(o.position().z, 0.0f) << o.name();
}

TEST(DressUpLayout, FitsTheScreenAtSceneStart) {
  for (const DollCase& d : kDolls) {
    for (const Fit& c : kFits) {
      SCOPED_TRACE(std::string(d.scene) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
      Harness h({.width = c.w, .height = c.h, .scene = d.scene});
      expect_fit(h, d, c);
    }
  }
}

// A resize while the level runs lays it out as a level started at the new size, from the next frame on.
TEST(DressUpLayout, ALaterResizeIsFollowed) {
  for (const DollCase& d : kDolls) {
    for (const Fit& to : kFits) {
      SCOPED_TRACE(std::string(d.scene) + " to " + std::to_string(to.w) + "x" + std::to_string(to.h));
      Harness h({.width = 2520, .height = 1080, .scene = d.scene});
      h.advance(1);
      h.resize(to.w, to.h);
      h.frames(1);
      expect_fit(h, d, to);
    }
  }
}

// During the finish show a resize neither stops the doll's glide to the middle nor brings the store button back.
TEST(DressUpLayout, AResizeDuringTheFinishKeepsTheShow) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.width = 1024, .height = 768, .scene = d.scene});
    dress::open(h, d);
    h.tap(std::string("C") + d.letter + "D2");
    h.tap("DoneBtn");
    h.advance(1.5);  // the doll is half way
    h.resize(1920, 1080);
    h.frames(1);
    EXPECT_FALSE(h.obj("MGBtn").active());
    h.advance(0.6);
    // The doll grows to full size as it glides, and stands so at the end of the glide.
    EXPECT_FLOAT_EQ(h.obj(d.doll).local_scale().x, 1.0f);
    EXPECT_NEAR(h.obj(d.doll).position().x, 0.0f, 1e-5);
    EXPECT_FALSE(h.obj("MGBtn").active());
  }
}

}  // namespace
