/*
 * Runs the engine through a harness and checks what comes out: object positions, trace events,
 * screenshot pixels and a journal of script steps. Many tests share a fixture that loads the scene
 * "Fixture" at 1280 by 720; the others build their own harness for another scene or shape. Time
 * moves in fixed steps of 1/60 second, by frames() for a count of steps or advance() for seconds,
 * so expected frame numbers can be exact. Scene loads and removals take effect while a frame runs,
 * so a test steps at least once before it looks for them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/easing.hpp"
#include "engine/toast.hpp"
#include "noting_platform.hpp"
#include "platform/game_font.hpp"
#include "engine/scripted_play.hpp"
#include "engine_fixture.hpp"
#include "harness/harness.hpp"

namespace {

using test::FixtureScript;
using test::Harness;

// Scene data names a curve, code its enumerator: both reach the same curve.
TEST(Easing, CurvesPassThroughKnownPoints) {
  using eng::Ease;
  // `t` is the progress from 0 to 1 and `expected` the curve's value there. easeInOutQuad is
  // sampled at 0.25, where 2 * 0.25 * 0.25 gives 0.125, because at 0.5 a symmetric curve gives 0.5
  // whatever its shape.
  struct Case {
    const char* name;
    Ease ease;
    float t, expected;
  } cases[] = {
      {"linear", Ease::linear, 0.5f, 0.5f},
      {"easeInQuad", Ease::in_quad, 0.5f, 0.25f},
      {"easeOutQuad", Ease::out_quad, 0.5f, 0.75f},
      {"easeInOutQuad", Ease::in_out_quad, 0.25f, 0.125f},
      {"easeInCubic", Ease::in_cubic, 0.5f, 0.125f},
      {"easeOutExpo", Ease::out_expo, 0.5f, 0.96875f},
      {"easeInExpo", Ease::in_expo, 0.5f, 0.03125f},
      {"easeInOutBack", Ease::in_out_back, 0.5f, 0.5f},
      {"easeOutBack", Ease::out_back, 0.5f, 1.0876975f},
      {"easeInBack", Ease::in_back, 0.5f, -0.0876975f},
      {"easeInOutSine", Ease::in_out_sine, 0.5f, 0.5f},
      {"easeOutBounce", Ease::out_bounce, 0.5f, 0.765625f},
      {"easeInSine", Ease::in_sine, 1.0f / 3, 1 - std::cos(3.14159265f / 6)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eng::find_ease(c.name), c.ease) << c.name;
    EXPECT_NEAR(eng::eased(c.ease, c.t), c.expected, 1e-5) << c.name;
    // The ends are held to a tighter tolerance than the middle. The bare formula of easeInExpo,
    // 2^(10t - 10), gives about 0.001 at 0 and would fail here, so a curve must start at 0 and end
    // at 1 or a tween would jump.
    EXPECT_NEAR(eng::eased(c.ease, 0), 0, 1e-6) << c.name;
    EXPECT_NEAR(eng::eased(c.ease, 1), 1, 1e-6) << c.name;
  }
  // Names match exactly: another letter case or the enumerator's own spelling finds nothing, so a
  // typo cannot turn into some other curve.
  for (const char* unknown : {"easeOutWobble", "EaseOutBack", "", "ease_out_back"})
    EXPECT_EQ(eng::find_ease(unknown), std::nullopt) << unknown;
}

// The harness is built before SetUp sets the static journal pointer and destroyed after TearDown
// clears it, so the journal holds only what happens during the test body.
struct EngineFixture : ::testing::Test {
  std::vector<std::string> journal;
  Harness h{{.width = 1280, .height = 720, .scene = "Fixture", .registry = test::fixture_registry()}};
  // The cast is unchecked, so this may be called only while the current scene's script is a
  // FixtureScript. It is fetched anew at each call, which keeps no reference across a scene load.
  FixtureScript& script() { return *static_cast<FixtureScript*>(h.inspect().script()); }
  void SetUp() override { FixtureScript::journal = &journal; }
  void TearDown() override { FixtureScript::journal = nullptr; }
};

TEST_F(EngineFixture, SequenceRunsFirstStepAtOnceAndWaitZeroResumesNextFrame) {
  h.frames(3);
  script().begin("a");
  // No frame has run since begin(), so the first step must have run inside that call. The wait of
  // zero then yields once, which puts step 2 in frame 4 and not in frame 3.
  ASSERT_EQ(journal, (std::vector<std::string>{"a step 1 at frame 3"}));
  h.frames(1);
  EXPECT_EQ(journal.back(), "a step 2 at frame 4");
}

TEST_F(EngineFixture, SceneLoadDestroysSequencesOfTheOldScene) {
  script().begin("a");
  h.frames(2);
  // This only asks for the load; the switch, and with it the end of the old sequences, is seen
  // after the next frame.
  h.engine().load_scene("Other");
  h.frames(1);
  EXPECT_EQ(journal.back(), "a destroyed");
  // A sequence that outlived its scene by mistake would get 11 seconds to go on, and the count
  // below would catch its step.
  h.advance(11);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a step 3"), 0);
}

TEST_F(EngineFixture, WaitsAndTweensKeepTimeOnTheFixedStep) {
  eng::Obj big = h.obj("Big");
  // 0.1 seconds is 6 steps of 1/60: after 5 the scale is still above the target, and the sixth
  // must land on it.
  big.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = 0.1f});
  h.frames(5);
  EXPECT_GT(big.local_scale().x, 0.85f);
  h.frames(1);
  EXPECT_FLOAT_EQ(big.local_scale().x, 0.85f);

  // A move with a back ease overshoots, then lands on its target at exactly its time.
  big.move_to({.x = 0.0f, .time = 1.0f, .ease = eng::Ease::in_out_back});
  h.frames(59);
  // One step short of the 60 the move takes. A back curve may be on either side of the target
  // here, so the test asks only for a difference.
  EXPECT_NE(big.position().x, 0.0f);
  h.frames(1);
  EXPECT_FLOAT_EQ(big.position().x, 0.0f);
  // The move named only x, so y must be left as it was.
  EXPECT_FLOAT_EQ(big.position().y, 0.0f);
}

// Sequences that await a tween, another sequence and a condition go on in the pass in which it ends; a handle
// stops a sequence with everything it awaits.
TEST_F(EngineFixture, SequencesAwaitTweensOtherSequencesAndConditionsAndStop) {
  eng::SequenceRunner& runner = h.engine().sequences();
  eng::Obj big = h.obj("Big");
  std::vector<std::string> log;
  auto at = [&](const std::string& what) { log.push_back(what + " " + std::to_string(h.engine().frame())); };
  bool flag = false;

  // The lambdas stay in named variables because a coroutine reaches captures through the closure
  // object, which must live as long as the sequence may resume. The parameter `o` is copied into
  // the coroutine's own frame and needs no such care.
  auto pop = [&](eng::Obj o) -> eng::Sequence {
    co_await o.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = 0.1f});
    at("shrunk");
    co_await o.scale_to({.scale = {1, 1, 1}, .time = 0.1f});
  };
  auto outer = [&]() -> eng::Sequence {
    at("start");
    co_await pop(big);
    at("popped");
    co_await big.move_to({.x = 1.0f, .time = 1.0f});
    at("moved");
    co_await eng::wait_until([&] { return flag; });
    at("flag");
    co_await runner.wait(10);
    at("never");
  };
  // Starting runs `outer` up to its first real wait, inside `pop`, hence "start 0" before any
  // frame has passed.
  const eng::SequenceHandle handle = runner.start(outer());
  h.frames(6);
  h.frames(6);
  h.frames(60);
  // Two tweens of 6 frames and one of 60 end at 6, 12 and 72. A sequence that resumed one pass
  // late after a tween would push the later numbers up by one each time.
  EXPECT_EQ(log, (std::vector<std::string>{"start 0", "shrunk 6", "popped 12", "moved 72"}));
  EXPECT_FLOAT_EQ(big.position().x, 1.0f);
  // With the flag still false the condition holds the sequence through frame 75; once set, it is
  // noticed in the very next pass, 76.
  h.frames(3);
  flag = true;
  h.frames(1);
  EXPECT_EQ(log.back(), "flag 76");
  EXPECT_TRUE(handle.running());
  // The sequence is now inside its 10-second wait. Advancing 11 seconds passes the end of it, so
  // an unchanged log shows that the stop took hold.
  handle.stop();
  EXPECT_FALSE(handle.running());
  h.advance(11);
  EXPECT_EQ(log.back(), "flag 76");

  // A sequence that stops itself ends after the pass; awaiting an object that goes ends at once.
  eng::SequenceHandle self;
  auto stopper = [&]() -> eng::Sequence {
    // start() runs a sequence at once, before its result is assigned to `self`. This wait puts the
    // stop off to the next frame, when the handle is set.
    co_await runner.wait(0);
    // Stopping from inside does not cut off the step in progress: the next line is still logged,
    // and the sequence ends at the wait after it.
    self.stop();
    at("stopped itself");
    co_await runner.wait(0);
    at("after stop");
  };
  const auto frame = [&](int ahead) { return std::to_string(h.engine().frame() + ahead); };
  self = runner.start(stopper());
  const std::string next = frame(1);
  h.frames(3);
  EXPECT_EQ(log.back(), "stopped itself " + next);
  auto gone = [&]() -> eng::Sequence {
    co_await big.move_to({.x = 3.0f, .time = 5.0f});
    at("object gone");
  };
  runner.start(gone());
  big.remove();
  // Removal takes effect at the end of the frame.
  const std::string after_removal = frame(2);
  h.frames(2);
  EXPECT_EQ(log.back(), "object gone " + after_removal);
}

TEST_F(EngineFixture, PointTestReturnsTopmostActiveCollider) {
  eng::World& w = h.engine().world();
  EXPECT_EQ(w.point_test(-2, 0).name(), "Small");      // both contain it; Small draws on top
  EXPECT_EQ(w.point_test(-2.9f, 0.9f).name(), "Big");  // only Big
  EXPECT_FALSE(w.point_test(5, 3));                    // empty background
  EXPECT_FALSE(w.point_test(0, 2));                    // "Hidden" is inactive
  // No frame is run between this and the next test, so switching an object on must count for hit
  // tests at once.
  h.obj("Hidden").set_active(true);
  EXPECT_EQ(w.point_test(0, 2).name(), "Hidden");
}

TEST_F(EngineFixture, APivotPlacesTheSpriteAndItsColliderAboutIt) {
  // "Corner" has its bottom left at (3, -3): a 2-unit red square up and to the right of it.
  const eng::Rect r = h.engine().world().collider_rect(h.obj("Corner"));
  EXPECT_FLOAT_EQ(r.x0, 3.0f);
  EXPECT_FLOAT_EQ(r.y0, -3.0f);
  EXPECT_FLOAT_EQ(r.x1, 5.0f);
  EXPECT_FLOAT_EQ(r.y1, -1.0f);
  const plat::ImageRgb img = h.engine().screenshot();
  // Tells whether the pixel under a world point is pure red. Pixels lie row by row in three bytes
  // each, so the offset is (y * width + x) * 3.
  auto red_at = [&](float x, float y) {
    const eng::Vec2 s = h.engine().camera().to_screen({x, y, 0});
    const std::uint8_t* px = &img.pixels[(static_cast<std::size_t>(s.y) * img.width + static_cast<int>(s.x)) * 3];
    return px[0] == 255 && px[1] == 0 && px[2] == 0;
  };
  // Both points lie 0.1 unit inside opposite corners. A sprite centred on (3, -3) would span 2 to
  // 4 across and miss x = 4.9.
  EXPECT_TRUE(red_at(4.9f, -1.1f));
  EXPECT_TRUE(red_at(3.1f, -2.9f));
  EXPECT_FALSE(red_at(2.9f, -2.0f));
}

TEST_F(EngineFixture, FindSeesOnlyActiveObjectsAndPathsReachChildren) {
  EXPECT_FALSE(h.engine().find("Hidden"));
  // The harness's lookup reaches inactive objects too, unlike the engine's find(). In a path the
  // numbers are child indices, and one past the last child gives an empty handle.
  EXPECT_TRUE(h.obj("Hidden"));
  EXPECT_EQ(h.obj("Low/0").name(), "Kid");
  EXPECT_EQ(script().low_kid.name(), "Kid");
  EXPECT_FLOAT_EQ(h.obj("Low/0").position().x, 2.0f);
  EXPECT_FALSE(h.obj("Low/3"));
}

TEST_F(EngineFixture, SceneNamesIgnoreLetterCase) {
  for (const char* name : {"other", "OTHER", "Other"}) {
    h.engine().load_scene(name);
    h.frames(1);
    EXPECT_EQ(h.inspect().scene_name(), "Other") << name;
  }
}

TEST_F(EngineFixture, CloneOfTemplateTakesItsPlace) {
  // The clone can be used straight away, with no frame in between, and carries the template's
  // name.
  eng::Obj puff = h.engine().clone(script().puff, {1, 2, 0});
  ASSERT_TRUE(puff);
  EXPECT_FLOAT_EQ(puff.position().x, 1.0f);
  EXPECT_FLOAT_EQ(puff.position().y, 2.0f);
  EXPECT_EQ(puff.name(), "Puff");
}

TEST_F(EngineFixture, KeptObjectSurvivesSceneLoad) {
  eng::Obj keeper = h.obj("Keeper");
  keeper.keep_across_loads();
  eng::Obj big = h.obj("Big");
  h.engine().load_scene("Other");
  h.frames(1);
  EXPECT_TRUE(keeper);
  // A handle turns false once its object is gone. Testing the handles and not the names means that
  // an object of the same name in a new scene cannot pass for the old one.
  EXPECT_FALSE(big);
  EXPECT_TRUE(h.obj("Lone"));
  h.engine().load_scene("Fixture");
  h.frames(1);
  EXPECT_TRUE(keeper);
}

TEST_F(EngineFixture, AnimationEventsCallTheScriptOncePerPass) {
  eng::Obj dancer = h.obj("Dancer");
  dancer.play_anim("Hop", -1);  // the clip's repeat count: 2 passes
  h.advance(0.25);
  // Halfway through the rise easeOutQuad has covered 0.75 of it, so of the unit between -2 and -1
  // a quarter is left: -1.25.
  EXPECT_NEAR(dancer.position().y, -1.0f - 0.25f, 0.02f);  // easeOutQuad half way up
  h.advance(3);
  EXPECT_EQ(script().hops, 2);
  EXPECT_FLOAT_EQ(dancer.position().y, -2.0f);
  dancer.play_anim("Hop", 1);
  h.advance(2);
  EXPECT_EQ(script().hops, 3);
  // The trace gets one event for each play_anim call, not for each pass: two calls, three hops.
  EXPECT_EQ(h.events("anim").size(), 2u);
}

// Scenery loops on the game clock: the same pose in a reloaded scene, nothing in the trace, still while parked off
// screen or switched off, and a clip a script plays on the object wins while it plays.
TEST(Scenery, AmbientClipsFollowTheGameClockOnlyInSightAndUntraced) {
  Harness h{{.width = 1280, .height = 720, .scene = "Scenery", .registry = test::fixture_registry()}};
  // The pose the game clock asks for: 2 units a second, starting over every 2 seconds. At 0.5
  // seconds that is 1.0.
  const auto sway_x = [&] { return static_cast<float>(std::fmod(h.engine().world().time(), 2.0) * 2); };
  h.advance(0.5);
  EXPECT_NEAR(h.obj("Drift").position().x, 1.0f, 1e-4);
  EXPECT_EQ(h.obj("Parked").position().x, 0.0f);
  EXPECT_EQ(h.obj("Asleep").position().x, 0.0f);

  h.obj("Parked").set_position({0, 3, 0});
  h.obj("Asleep").set_active(true);
  // Both must join at the clock's pose, about 1.03 after 31 frames, and not start their clips from
  // 0.
  h.frames(1);
  EXPECT_NEAR(h.obj("Parked").position().x, sway_x(), 1e-4);
  EXPECT_NEAR(h.obj("Asleep").position().x, sway_x(), 1e-4);

  h.advance(1.0);
  h.engine().load_scene("Scenery");
  h.frames(1);
  EXPECT_NEAR(h.obj("Drift").position().x, sway_x(), 1e-4) << "the new scene's scenery carries on";
  // After 92 frames the clock stands at about 1.53 seconds, which gives about 3.07. Had the load
  // reset the clock, `sway_x` would be small as well and the check above would still pass; this
  // one would not.
  EXPECT_GT(h.obj("Drift").position().x, 2.5f);

  h.obj("Drift").play_anim("Hold", 1);
  h.advance(0.5);
  EXPECT_FLOAT_EQ(h.obj("Drift").position().x, -3.0f);
  h.advance(1.0);
  EXPECT_NEAR(h.obj("Drift").position().x, sway_x(), 1e-4) << "back to its scenery once the clip has ended";
  const auto anims = h.events("anim");
  // Three objects have swayed through two loads of the scene, yet only the clip played by call is
  // in the trace.
  ASSERT_EQ(anims.size(), 1u);
  EXPECT_EQ(anims[0]["clip"], "Hold");
}

// The toast sits near the bottom unless a button is there; then it takes the nearest band that leaves it free.
TEST(Toast, KeepsOffTheButtons) {
  struct Case {
    const char* scene;
    int top, bottom;  // the rows it may cover, of 720
  } cases[] = {{"ToastFree", 619, 663}, {"ToastBar", 0, 609}};  // the bar covers rows 610 to 670
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Harness h{{.width = 1280, .height = 720, .scene = c.scene, .registry = test::fixture_registry()}};
    h.engine().toast("Photo saved");
    h.frames(1);
    const plat::ImageRgb img = h.engine().screenshot();
    // The background is white, so the first and last other rows in the middle column are the
    // toast's edges; -1 means none was met.
    int first = -1, last = -1;
    for (int y = 0; y < img.height; ++y) {
      const std::uint8_t* px = &img.pixels[(static_cast<std::size_t>(y) * img.width + img.width / 2) * 3];
      if (px[0] != 255 || px[1] != 255 || px[2] != 255) {
        if (first < 0) first = y;
        last = y;
      }
    }
    ASSERT_GE(first, 0) << "no toast";
    EXPECT_GE(first, c.top);
    EXPECT_LE(last, c.bottom);
    // Keeps the toast from passing by sitting far too high: with the bar in the way its last row
    // must be 600 to 609.
    EXPECT_GT(last, c.bottom - 10) << "as near its place as it can be";
  }
}

// Whether `shown` is `text` whole, or its start and its end (each cut between whole UTF-8 characters) about an
// ellipsis.
bool is_text_or_its_ends(const std::string& shown, const std::string& text) {
  if (shown == text) return true;
  const std::string ellipsis = "\u2026";
  const std::size_t cut = shown.find(ellipsis);
  // An ellipsis at either end is refused, since part of both ends of the text must remain.
  if (cut == std::string::npos || cut == 0 || cut + ellipsis.size() == shown.size()) return false;
  const std::string head = shown.substr(0, cut), tail = shown.substr(cut + ellipsis.size());
  // True where a cut falls between characters. UTF-8 continuation bytes have the form 10xxxxxx, so
  // masking with 0xC0 leaves 0x80 just for them: in the two bytes C3 A9 a cut before A9 is
  // refused.
  const auto whole = [&](std::size_t at) { return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80; };
  // The head and tail together must be shorter than the text, so something was dropped and they do
  // not overlap.
  return text.starts_with(head) && text.ends_with(tail) && head.size() + tail.size() < text.size() &&
         whole(head.size()) && whole(text.size() - tail.size());
}

// The toast's text keeps inside its bar, and the bar inside the screen, at every shape: a folder too long for the
// screen loses its middle to an ellipsis.
TEST(Toast, ItsTextFitsItsBarAtEveryShape) {
  const std::string text = "Photo saved at  /home/Zo\u00eb-with-a-long-name/.local/share/winter-dress-up/pictures";
  // The shapes run from square to about 2.33 to 1; `whole` says that the text fits uncut, which
  // holds for the two widest.
  const struct {
    int w, h;
    bool whole;
  } cases[] = {{900, 900, false}, {1250, 1000, false}, {1024, 768, false}, {1280, 720, true}, {2520, 1080, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Harness h{{.width = c.w, .height = c.h, .scene = "ToastFree", .registry = test::fixture_registry()}};
    test::NotingPlatform noting{{c.w, c.h, false, ""}};
    eng::Toast toast;
    toast.show(text, 0, 3);
    toast.draw(noting, h.engine().world(), h.engine().camera(), 0.1);
    ASSERT_EQ(noting.draws.size(), 1u);
    ASSERT_EQ(noting.texts.size(), 1u);
    const plat::Quad& bar = noting.draws[0].quad;
    // Corners 0 and 1 are the bar's left and right ends, and corner 2 lies on its lower edge.
    const float bar_w = bar.x[1] - bar.x[0], bar_h = bar.y[2] - bar.y[0];
    EXPECT_GE(bar.x[0], 0.05f * c.w - 0.5f);
    EXPECT_LE(bar.x[1], 0.95f * c.w + 0.5f);
    const auto& shown = noting.texts[0];
    EXPECT_FLOAT_EQ(shown.centre_x, (bar.x[0] + bar.x[1]) / 2);
    // Half the bar's height of room at each end of the text.
    EXPECT_LE(plat::text_width(shown.text, shown.pixel_height), bar_w - bar_h + 0.01f) << shown.text;
    EXPECT_TRUE(is_text_or_its_ends(shown.text, text)) << shown.text;
    EXPECT_EQ(shown.text == text, c.whole) << shown.text;
  }
}

TEST(Toast, ATextLosesWholeCharactersFromItsMiddleOnly) {
  const std::string text = "Photo saved at  /home/\u00c9t\u00e9/\u65e5\u672c/pictures";
  const float px = 20;
  const float full = plat::text_width(text, px);
  for (const float width : {full + 1, full - 1, full * 0.75f, full * 0.5f, full * 0.25f}) {
    SCOPED_TRACE(width);
    const std::string shown = eng::fit_in_middle(text, width, px);
    EXPECT_LE(plat::text_width(shown, px), width);
    EXPECT_TRUE(is_text_or_its_ends(shown, text)) << shown;
    EXPECT_EQ(shown == text, width > full);
    // As much as fits: one more character would not.
    if (shown != text) {
      // At 20 pixels the room left over must be under 32.5 pixels, or the text was cut by more
      // than it had to be.
      EXPECT_GT(plat::text_width(shown, px) + px * 1.6f + 0.5f, width);
    }
  }
}

TEST_F(EngineFixture, ScreenshotShowsTheSprites) {
  const plat::ImageRgb img = h.engine().screenshot();
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  auto at = [&](eng::Vec3 p) {
    const eng::Vec2 s = h.engine().camera().to_screen(p);
    const std::uint8_t* px = &img.pixels[(static_cast<std::size_t>(s.y) * img.width + static_cast<int>(s.x)) * 3];
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  EXPECT_EQ(at({-2, 0, 0}), (std::array<int, 3>{0, 0, 255}));       // Small on top of Big
  EXPECT_EQ(at({-2.8f, 0.8f, 0}), (std::array<int, 3>{255, 0, 0}));  // Big around it
  EXPECT_EQ(at({5, -3, 0}), (std::array<int, 3>{255, 255, 255}));    // the clear colour
}

TEST(ScriptedPlay, UnknownCommandOrNameStopsWithTheLine) {
  std::string error;
  EXPECT_FALSE(eng::parse_play_script("wait 1\njump 3\n", error));
  EXPECT_EQ(error, "line 2: unknown command \"jump\"");

  Harness h{{.width = 1280, .height = 720, .scene = "Fixture", .registry = test::fixture_registry()}};
  auto commands = eng::parse_play_script("# a comment\nwait 0.5\ntap Nobody Here\ntap Big\n", error);
  ASSERT_TRUE(commands);
  const eng::PlayResult r = eng::run_play_script(h.engine(), *commands, [](int, int) {});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.message, "line 3 (tap Nobody Here): no active object named \"Nobody Here\"");
  // The half-second wait took 30 frames. The failed tap ends the run there, adding no frame, and
  // `tap Big` is not reached.
  EXPECT_EQ(h.engine().frame(), 30u);
}

TEST(ScriptedPlay, TapHitsTheCentreOfTheNamedCollider) {
  Harness h{{.width = 1024, .height = 768, .scene = "Fixture", .registry = test::fixture_registry()}};
  std::string error;
  auto commands = eng::parse_play_script("tap Low\ndump Low/0\ntouchables\n", error);
  ASSERT_TRUE(commands);
  EXPECT_EQ(eng::run_play_script(h.engine(), *commands, [](int, int) {}).exit_code, 0);
  const auto dumps = h.events("dump");
  ASSERT_EQ(dumps.size(), 1u);
  // The event carries the path as the script gave it, not the object's own name.
  EXPECT_EQ(dumps[0]["name"], "Low/0");
  EXPECT_EQ(dumps[0]["sprite"], "Blue");
  EXPECT_FLOAT_EQ(dumps[0]["y"].get<float>(), 1.0f);
  const auto t = h.events("touchables");
  ASSERT_EQ(t.size(), 1u);
  // Big is 200 reference pixels wide: 2 world units, 213 screen pixels at 768 high.
  EXPECT_EQ(t[0]["objects"][0]["name"], "Big");
  // The width is scaled by 768 / 720: 200 becomes 213.3, reported as a whole number.
  EXPECT_EQ(t[0]["objects"][0]["w"], 213);
}

}  // namespace
