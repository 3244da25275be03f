// Files that come over a network (the browser's): a scene's one-shots load with it, and in live play the closed
// curtain waits for the next scene's images and sounds, at most a limit; scripted play keeps its fixed timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "harness/harness.hpp"
#include "kit/scene_kit.hpp"

namespace {

using test::Harness;

bool loaded(const Harness& h, const std::string& name) {
  const auto& s = const_cast<Harness&>(h).platform().sounds_loaded();
  return std::any_of(s.begin(), s.end(), [&](const std::string& f) { return f.ends_with("/Audio/" + name + ".wav"); });
}

TEST(Arrival, AScenesOneShotsLoadWithItBeforeTheirFirstPlay) {
  Harness h;
  // The title's click and dialog sound, and what the level select plays once its curtain closes over the title.
  EXPECT_TRUE(loaded(h, "click"));
  EXPECT_TRUE(loaded(h, "PopupArrive"));
  EXPECT_FALSE(loaded(h, "unlock"));
  h.frames(30);
  h.tap("PlayBtn");
  h.advance(1);
  EXPECT_TRUE(loaded(h, "unlock"));
  EXPECT_FALSE(loaded(h, "dollin"));
}

// Title -> LevelSelect with what the level select shows held back until `arrive_at` seconds after the tap.
struct Case {
  const char* what;
  double fixed_step;
  double arrive_at;     // < 0: never
  double loads_at;      // the level select's load, seconds after the tap
  bool waits_logged, missing_logged;
};

TEST(Arrival, TheClosedCurtainWaitsForTheNextScenesFilesInLivePlayOnly) {
  const double curtain = 5.8;  // the title's own wait after the tap (its pop, then the curtain's 5 s)
  const Case cases[] = {
      {"live, everything there", 0, 0, curtain, false, false},
      {"live, the last file arrives 3 s late", 0, curtain + 3, curtain + 3, true, false},
      {"live, files that never arrive: the limit", 0, -1, curtain + kit::kMaxArrivalWait, true, true},
      {"scripted: the fixed timeline", 1.0 / 60.0, -1, curtain, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h({.fixed_step = c.fixed_step});
    h.frames(30);
    // Every image and sound is on its way until `arrived`: the level select's too.
    bool arrived = false;
    h.platform().texture_arrival = [&](plat::TextureId) { return arrived; };
    h.platform().sound_arrival = [&](plat::SoundId) { return arrived; };
    const std::size_t m = h.mark();
    h.tap("PlayBtn");
    const double tap = h.time();
    // The fixed step outruns the background decodes: they finish (and become textures) before the frames go on,
    // as they do in the curtain's five seconds of real time.
    h.frames(1);
    eng::Resources& resources = h.engine().resources();
    while (resources.pending() > 0) {
      resources.make_prefetched_textures(1e9);
      if (resources.pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 60 * 40 && h.scenes(m).empty(); ++i) {
      if (c.arrive_at >= 0 && h.time() - tap >= c.arrive_at) arrived = true;
      h.frames(1);
    }
    ASSERT_FALSE(h.scenes(m).empty());
    EXPECT_NEAR(h.time_of("scene", "name", "LevelSelect", m) - tap, c.loads_at, 2.5 / 60);
    const auto logs = h.logs(m);
    const auto count = [&](const char* text) {
      return std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    };
    EXPECT_EQ(count("the curtain waits for"), c.waits_logged ? 1 : 0);
    EXPECT_EQ(count("LevelSelect opens without what has not arrived"), c.missing_logged ? 1 : 0);
    if (c.missing_logged) {
      const auto line = *std::find_if(logs.begin(), logs.end(),
                                      [](const std::string& l) { return l.find("opens without") != l.npos; });
      EXPECT_NE(line.find("Audio/unlock"), std::string::npos) << line;
      EXPECT_NE(line.find("Sprites/"), std::string::npos) << line;
    }
  }
}

}  // namespace
