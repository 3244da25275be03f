#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "harness/harness.hpp"
#include "kit/scene_names.hpp"

namespace {

using test::Harness;

// Every object of the scene as the player sees it: where it is, how big, whether it shows.
std::vector<std::string> layout_of(Harness& h) {
  std::vector<std::string> out;
  eng::World& w = h.engine().world();
  for (eng::ObjectId id : w.scene_order()) {
    const eng::Obj o = w.handle(id);
    const eng::Vec3 p = o.position();
    const eng::Vec3 s = o.local_scale();
    std::ostringstream line;
    line.precision(4);
    line << std::fixed << o.name() << (o.active() ? " on " : " off ") << p.x << ' ' << p.y << " scale " << s.x
         << ' ' << s.y;
    out.push_back(line.str());
  }
  return out;
}

struct Shape {
  const char* name;
  int w, h;
};
constexpr Shape kShapes[] = {{"16:9", 1920, 1080}, {"21:9", 2520, 1080}, {"4:3", 1024, 768},
                             {"16:10", 1680, 1050}, {"1:1", 900, 900},    {"5:4", 1250, 1000}};

// A scene resized while it runs looks as the same scene started at the new size: every object in the same place,
// at the same scale, shown or hidden alike.
TEST(Resize, EverySceneLaysOutAsAFreshStartAtTheNewShape) {
  for (const scenes::Scene& row : scenes::kScenes) {
    const char* scene = row.name;
    for (const Shape& from : kShapes) {
      for (const Shape& to : kShapes) {
        if (&from == &to) continue;
        SCOPED_TRACE(std::string(scene) + " " + from.name + " -> " + to.name);
        Harness resized({.width = from.w, .height = from.h, .scene = scene});
        Harness fresh({.width = to.w, .height = to.h, .scene = scene});
        resized.advance(3.5);
        fresh.advance(3.5);
        resized.resize(to.w, to.h);
        resized.frames(1);
        fresh.frames(1);
        EXPECT_EQ(layout_of(resized), layout_of(fresh));
      }
    }
  }
}

// Sizes come from the screen alone, so going back and forth leaves the title's play button as it was.
TEST(Resize, TenResizesBackAndForthLeaveThePlayButtonsSize) {
  Harness h({.width = 1280, .height = 720});
  h.frames(2);
  const eng::Rect before = h.engine().world().collider_rect(h.obj("PlayBtn"));
  for (int i = 0; i < 10; ++i) {
    const Shape& s = kShapes[i % 4];
    h.resize(s.w, s.h);
    h.frames(2);
  }
  h.resize(1280, 720);
  h.frames(2);
  const eng::Rect after = h.engine().world().collider_rect(h.obj("PlayBtn"));
  EXPECT_FLOAT_EQ(after.x1 - after.x0, before.x1 - before.x0);
  EXPECT_FLOAT_EQ(after.y1 - after.y0, before.y1 - before.y0);
}

}  // namespace
