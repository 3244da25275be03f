/*
 * Plays the game in a test harness and follows ads from request to reward through the events the
 * game traces. Whether a request fills is set with ads_fill, and it must be set before the step
 * that makes the request. A test then takes a mark, taps or waits, and compares the ad events
 * since that mark, in order, with the expected list. A video watched to its end leaves a reward
 * waiting in the game until a running level takes it and unlocks the group named in reward_group.
 * Scripted play drives the same path with the text commands "ads" and "reward".
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scripted_play.hpp"
#include "options.hpp"
#include "services.hpp"
#include "ad_card.hpp"
#include "simulated_ads.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;
using Events = std::vector<std::string>;
using kit::Taps;
using state::ItemGroup;

bool card_showing(Harness& h) { return h.ads().card_showing(); }
// True from the moment a reward is given until a level takes it; on a scene that is no level it
// stays true.
bool reward_waiting(Harness& h) { return h.game().rewards().waiting(); }

// Frame of the first ad event at or after the mark whose kind and action, joined by a space,
// match, as in "video show". Without a match it returns 0; subtracting a later frame from that
// wraps round to a huge unsigned number, so the frame comparisons fail instead of passing by
// chance.
std::uint64_t frame_of(const Harness& h, const std::string& kind_action, std::size_t since) {
  for (const auto& e : h.events("ad", since))
    if (e["kind"].get<std::string>() + " " + e["action"].get<std::string>() == kind_action)
      return e["frame"].get<std::uint64_t>();
  return 0;
}

// Compares red, green and blue exactly and ignores alpha. The point must lie inside the image,
// since nothing here checks it.
bool pixel_is(const plat::ImageRgb& image, int x, int y, plat::Rgba c) {
  // Pixels are stored row by row, three bytes each: in a picture 1280 wide, (640, 300) starts at
  // byte (300 * 1280 + 640) * 3 = 1153920.
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

// ---- interstitial on the way into a level ------------------------------------------------------------------

TEST(Interstitial, ShownOnlyIfLoadedBeforeTheLevelTapAndTheLevelLoadsOnTimeEitherWay) {
  // The two flags set the fill before the level select is entered and again after it. Only an ad
  // already loaded at the tap may show; one that loads because of the tap comes too late for this
  // level.
  struct Case {
    const char* what;
    bool fills_at_screen_start, fills_later;
    Events after_tap;
  } cases[] = {
      {"nothing fills", false, false, {"interstitial request", "interstitial failed"}},
      {"the screen's own request failed, later ones fill", false, true,
       {"interstitial request", "interstitial loaded"}},
      {"loaded since the screen started", true, true,
       {"interstitial show", "interstitial request", "interstitial loaded", "interstitial closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    // Must come before entering: the level select makes its own request as it starts, and this
    // decides how that one ends.
    svc::ads_fill(h, c.fills_at_screen_start);
    svc::enter(h, "LevelSelect");
    svc::ads_fill(h, c.fills_later);
    h.advance(3.1);
    // Marked after the wait, so the screen's own request is left out and the list holds just what
    // the tap caused.
    const std::size_t m = h.mark();
    h.tap("Level1");
    const std::uint64_t tap = h.engine().frame();
    h.advance(5.5);
    EXPECT_EQ(svc::ad_events(h, m), c.after_tap);
    const bool shown = svc::count_of(c.after_tap, "interstitial show") == 1;
    if (shown) {
      // 30 frames at 60 a second: the ad is called half a second after the tap.
      EXPECT_EQ(frame_of(h, "interstitial show", m) - tap, 30u);
    }
    // Shown at 0.5 s and up for 3 s, the card closes at about 3.5 s, well within the 5.5 s played.
    EXPECT_FALSE(card_showing(h));  // a 3 s card, long gone
    // The curtain does not wait for the ad, nor does the level.
    EXPECT_NEAR(h.time_of("anim", "clip", "Trans_in", m) - tap / 60.0, 0.5 + 1.0 / 60, 1e-6);
    EXPECT_NEAR(h.time_of("scene", "name", "Level1", m) - tap / 60.0, 5.5, 1e-6);
  }
}

// The harness starts on the title with nothing to fill, which gives the failed pair; entering the
// title again with ads on gives the loaded pair. Ten seconds later there is still no show event.
TEST(Interstitial, TheAdsScriptRequestsOneThatNothingShows) {
  Harness h;
  svc::ads_fill(h, true);
  svc::enter(h, "Title");  // the ads script starts again, now with ads to fill
  h.advance(10);
  EXPECT_EQ(svc::ad_events(h), (Events{"interstitial request", "interstitial failed", "interstitial request",
                                       "interstitial loaded"}));
}

// ---- the game's own service: no ads network ---------------------------------------------------------------

TEST(NoAdsNetwork, EveryRequestReportsNoFillNoCardCoversTheGameAndTheLevelLoadsOnTime) {
  // As in a window: real frame times, the game's own service.
  Harness h({.width = 1280, .height = 720, .fixed_step = 0, .stand_in_ads = false});
  EXPECT_EQ(h.game().command("ads", {"ready"}), std::nullopt) << "nothing to fill";
  EXPECT_EQ(svc::ad_events(h), (Events{"interstitial request", "interstitial failed"}));  // the ads script's
  svc::enter(h, "LevelSelect");
  h.advance(3.1);
  const std::size_t m = h.mark();
  h.tap("Level1");
  // Taken as time, not as a frame number: with fixed_step at 0 a frame is not bound to a sixtieth
  // of a second.
  const double tap = h.time();
  h.advance(0.5 + 2.0 / 60);
  EXPECT_EQ(svc::ad_events(h, m), (Events{"interstitial request", "interstitial failed"}));
  // The level select under the closing curtain, not a card.
  EXPECT_FALSE(pixel_is(h.engine().screenshot(), 640, 300, {123, 111, 214}));
  h.advance(5);
  EXPECT_NEAR(h.time_of("scene", "name", "Level1", m) - tap, 5.5, 1e-6);

  h.advance(svc::kElsaLevelOpened);
  svc::open_offer_panel(h);
  const std::size_t w = h.mark();
  h.tap("watch");
  // Longer than the half second between a watch tap and its call to the video, so the first
  // request has failed before the second tap.
  h.advance(0.6);
  h.tap("watch");
  h.advance(0.6);
  EXPECT_EQ(svc::ad_events(h, w), (Events{"video request", "video failed", "video request", "video failed"}));
  EXPECT_FALSE(h.game().context().ads.video().loaded());
}

// The desktop's and the browser's mains play on the stand-in network only where asked: --ads, or a play script
// (whose "ads" and "reward" drive it).
TEST(NoAdsNetwork, OnlyAFlagOrAPlayScriptAsksForTheStandIn) {
  const struct {
    std::vector<std::string> args;
    bool stand_in;
  } cases[] = {
      {{}, false},
      {{"--size", "1024x768", "--parental-gate", "off"}, false},
      {{"--ads", "ready"}, true},
      {{"--ads", "empty"}, true},
      {{"--headless", "--script", "whole_game.play"}, true},
  };
  for (const auto& c : cases) {
    // New options for each case, so a flag parsed in one cannot carry over to the next.
    game::Options o;
    bool help = false;
    ASSERT_EQ(game::parse_options(c.args, o, help), std::nullopt);
    EXPECT_EQ(game::stand_in_ads(o), c.stand_in) << testing::PrintToString(c.args);
  }
}

// ---- the card ----------------------------------------------------------------------------------------------

struct CardCase {
  const char* what;
  ads::AdKind kind;
  double closes_after;  // seconds after the show
  bool tapped;          // closed by a tap at that time, or by itself
  // True only for the video that runs its full 5 s; half a second less, closed by a tap, earns
  // nothing.
  bool rewarded;
};

// Loads and shows an ad directly through the service, without the buttons and their half-second
// delay. Ads must be set to fill first: the load is over within the call, so the show can follow
// at once.
void show(Harness& h, ads::AdKind kind) {
  if (kind == ads::AdKind::video) {
    h.game().ads().video().load({}, h.state().settings.rewarded_video_unit_id);
    h.game().ads().video().show();
  } else {
    // This object is gone when the function returns, yet the card stays up and closes on time: the
    // showing does not depend on it.
    ads::Interstitial ad(h.game().ads(), h.state().settings.interstitial_unit_id);
    ad.load({});
    ad.show();
  }
}

TEST(AdCard, CoversTheGameUntilItsTimeIsUpOrATapAndOnlyAFullVideoRewards) {
  const CardCase cases[] = {
      {"interstitial to its end", ads::AdKind::interstitial, 3, false, false},
      {"interstitial tapped away", ads::AdKind::interstitial, 1, true, false},
      {"video to its end", ads::AdKind::video, 5, false, true},
      {"video tapped away", ads::AdKind::video, 4.5, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The parental gate is off because the last step expects a tap on MGBtn to open the store
    // address at once.
    Harness h({.width = 1280, .height = 720, .parental_gate = false});
    h.frames(1);
    svc::ads_fill(h, true);
    const std::size_t m = h.mark();
    show(h, c.kind);
    const std::uint64_t shown = h.engine().frame();
    const std::string kind = ads::kind_name(c.kind);
    ASSERT_EQ(svc::count_of(svc::ad_events(h, m), kind + " show"), 1);
    // Our card, not the title: the night blue around a lilac panel.
    const plat::ImageRgb covered = h.engine().screenshot();
    EXPECT_TRUE(pixel_is(covered, 5, 5, {45, 42, 110}));
    EXPECT_TRUE(pixel_is(covered, 640, 300, {123, 111, 214}));

    // The closing time in whole frames: 4.5 s gives 270. The loop plays 269 and finds the card
    // still up, then the tap or one more frame brings the 270th, on which it must close.
    const int close_frame = static_cast<int>(std::lround(c.closes_after * 60));
    h.frames(close_frame - 1);
    EXPECT_TRUE(card_showing(h)) << "one frame before it closes";
    if (c.tapped) {
      // A tap meant for the store button goes to the card.
      const std::size_t t = h.mark();
      h.tap("MGBtn");
      EXPECT_TRUE(h.urls(t).empty());
      EXPECT_TRUE(h.sounds(t).empty());
    } else {
      h.frames(1);
    }
    EXPECT_FALSE(card_showing(h));
    EXPECT_EQ(frame_of(h, kind + " closed", m) - shown, static_cast<std::uint64_t>(close_frame));
    EXPECT_EQ(svc::count_of(svc::ad_events(h, m), "video reward"), c.rewarded ? 1 : 0);
    // The title is no level, so the reward is not taken here and can still be seen waiting.
    EXPECT_EQ(reward_waiting(h), c.rewarded);
    EXPECT_FALSE(pixel_is(h.engine().screenshot(), 640, 300, {123, 111, 214}));
    // Taps reach the game again.
    const std::size_t t = h.mark();
    h.tap("MGBtn");
    EXPECT_EQ(h.urls(t), std::vector<std::string>{h.state().settings.play_store});
  }
}

TEST(AdCard, BackClosesTheCardAndDoesNotReachTheGameUntilLetGo) {
  Harness h({.width = 1280, .height = 720});
  h.frames(1);
  svc::ads_fill(h, true);
  show(h, ads::AdKind::video);
  ASSERT_TRUE(card_showing(h));
  const std::size_t m = h.mark();
  // One long press: it closes the card at its start, and the rest of the hold must not count as a
  // press for the game beneath.
  h.back(1.0);  // held well past the quit dialog's opening
  EXPECT_FALSE(card_showing(h));
  EXPECT_EQ(svc::count_of(svc::ad_events(h, m), "video reward"), 0);  // closed early: no reward
  EXPECT_TRUE(h.sounds(m).empty());                                    // no quit dialog either
  // The quit dialog's panel rests at y 12 while it is away and stands at 0 when it is open.
  EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 12.0f);
  // A frame with the button let go separates the two presses.
  h.frames(1);
  h.back();  // a new press reaches the game
  h.advance(1);
  EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 0.0f);
}

TEST(AdCard, ASecondAdWaitsItsTurnAndStaysLoaded) {
  Harness h;
  h.frames(1);
  svc::ads_fill(h, true);
  show(h, ads::AdKind::interstitial);
  // A video may load while the interstitial's card is up; only showing it has to wait.
  h.game().ads().video().load({}, h.state().settings.rewarded_video_unit_id);
  // Marked after the load, so its request and loaded events do not hide what the refused show
  // does.
  const std::size_t m = h.mark();
  h.game().ads().video().show();
  EXPECT_TRUE(svc::ad_events(h, m).empty());
  EXPECT_TRUE(h.game().ads().video().loaded());
}

// ---- the rewarded video in the levels ----------------------------------------------------------------------

TEST(RewardedVideo, TheFirstWatchTapOnlyLoadsALaterOneShowsItAndLoadsTheNext) {
  Harness h;
  svc::ads_fill(h, true);
  svc::enter(h, "Level3");
  h.advance(svc::kSnowmanLevelOpened);
  svc::open_offer_panel(h);

  // The mark is moved before the second tap, so each tap is checked against its own events.
  std::size_t m = h.mark();
  h.tap("watch");
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  h.advance(0.5);
  EXPECT_EQ(svc::ad_events(h, m), (Events{"video request", "video loaded"}));
  EXPECT_FALSE(card_showing(h));

  m = h.mark();
  h.tap("watch");
  const std::uint64_t tap = h.engine().frame();
  h.advance(0.5);
  // The next video is requested right after the show, while the card is still up, so a later tap
  // finds one ready.
  EXPECT_EQ(svc::ad_events(h, m), (Events{"video show", "video request", "video loaded"}));
  EXPECT_EQ(frame_of(h, "video show", m) - tap, 30u);
  EXPECT_TRUE(card_showing(h));
}

// The loaded video belongs to the game's ads service and not to a level, so it outlives the change
// of scene.
TEST(RewardedVideo, AVideoLoadedInTheElsaLevelIsShownInTheSnowmanLevel) {
  Harness h;
  svc::ads_fill(h, true);
  svc::enter(h, "Level1");
  h.advance(svc::kElsaLevelOpened);
  svc::open_offer_panel(h);
  h.tap("watch");
  h.advance(0.6);
  ASSERT_TRUE(h.game().ads().video().loaded());

  svc::ads_fill(h, false);  // from here on nothing fills: only the Elsa level's video can show
  // The offer this time is for the snowman's hats.
  h.state().is_unlocked(ItemGroup::snowman_hats) = false;
  // Set before the tap, because the reward unlocks whatever group stands here when a level takes
  // it.
  h.state().reward_group = ItemGroup::snowman_hats;
  svc::enter(h, "Level3");
  h.advance(svc::kSnowmanLevelOpened);
  svc::open_offer_panel(h);
  const std::size_t m = h.mark();
  h.tap("watch");
  h.advance(0.6);
  // The show proves the old video was used; the failed request after it proves that nothing new
  // could have filled.
  EXPECT_EQ(svc::ad_events(h, m), (Events{"video show", "video request", "video failed"}));
  EXPECT_TRUE(card_showing(h));
  // Watched to the end, the reward comes back to this level.
  h.advance(ads::AdCard::kVideoSeconds);
  // The video came up half a second after the tap, so it was about 0.1 s old at the check above.
  // Playing its full length more leaves about 0.1 s for the level to take the reward.
  EXPECT_EQ(svc::count_of(svc::ad_events(h, m), "video reward"), 1);
  EXPECT_FALSE(h.obj("H_lock").active_self());
  EXPECT_TRUE(h.state().is_unlocked(ItemGroup::snowman_hats));
  EXPECT_EQ(h.state().reward_group, std::nullopt);
  EXPECT_FALSE(reward_waiting(h));
}

// The second tap comes at 0.3 s, before the first one's call at 0.5 s. It neither cancels nor
// replaces that call: its own follows at 0.8 s, within the 0.9 s played.
TEST(RewardedVideo, TwoWatchTapsCallTheVideoTwice) {
  Harness h;
  svc::enter(h, "Level3");
  h.advance(svc::kSnowmanLevelOpened);
  svc::open_offer_panel(h);
  const std::size_t m = h.mark();
  h.tap("watch");
  h.advance(0.3);
  h.tap("watch");
  h.advance(0.6);
  // Nothing fills in scripted play by default: each call only asks again.
  EXPECT_EQ(svc::ad_events(h, m), (Events{"video request", "video failed", "video request", "video failed"}));
}

// ---- rewards -----------------------------------------------------------------------------------------------

TEST(Reward, TwoStartsOfTheAdsScriptAndOneRewardAreHandledOnceByTheNextLevel) {
  // The harness starts on the title, so the ads script has run once before the title is entered
  // again.
  Harness h;
  svc::enter(h, "Title");  // the ads script starts a second time
  h.state().reward_group = ItemGroup::snowman_scarves;
  svc::command(h, "reward");
  EXPECT_TRUE(reward_waiting(h));
  h.advance(1);
  EXPECT_TRUE(reward_waiting(h)) << "no level runs yet";
  svc::enter(h, "Level3");
  // Marked before the first frame, the one on which the level takes the reward, so a second
  // closing of the panel would show up as a second sound.
  const std::size_t m = h.mark();
  h.frames(1);  // the level's first frame
  EXPECT_FALSE(reward_waiting(h));
  EXPECT_EQ(h.state().reward_group, std::nullopt);
  h.advance(1);
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});  // one closing of the offer panel
  EXPECT_EQ(svc::level(h).taps, Taps::game);
  EXPECT_TRUE(svc::level(h).back_enabled);
}

// Starting straight in the level skips the title and its ads script. The reward is still traced as
// an event, but no one keeps it for a level.
TEST(Reward, WithoutTheAdsScriptNothingReceivesIt) {
  Harness h({.scene = "Level3"});
  svc::command(h, "reward");
  EXPECT_FALSE(reward_waiting(h));
  EXPECT_EQ(svc::ad_events(h), Events{"video reward"});
}

// Handling a reward closes the offer panel and sets who gets the taps, even when the quit dialog
// had them. The dialog then stays on the screen, deaf to its buttons, until back closes it.
TEST(Reward, WhileTheQuitDialogIsOpenTheDialogStopsAnsweringButBackStillClosesIt) {
  for (auto [scene, opened] : {std::pair{"Level1", svc::kElsaLevelOpened}, {"Level3", svc::kSnowmanLevelOpened}}) {
    SCOPED_TRACE(scene);
    Harness h;
    svc::enter(h, scene);
    h.advance(opened);
    h.back();
    h.advance(0.8);
    ASSERT_EQ(svc::level(h).quit_dialog.state(), kit::QuitDialog::State::open);
    svc::command(h, "reward");
    h.frames(1);
    // Taps have already left the dialog one frame after the reward, though its panel is still in
    // place.
    EXPECT_NE(svc::level(h).taps, Taps::dialog);
    const std::size_t m = h.mark();
    h.tap("no_quit");
    h.tap("yes_quit");
    // Neither button answers: yes does not quit, and no makes no sound.
    EXPECT_FALSE(h.engine().has_quit());
    EXPECT_TRUE(h.sounds(m).empty());
    h.advance(0.7);
    EXPECT_FLOAT_EQ(h.obj("AD-bg").position().y, 12.0f);
    EXPECT_EQ(svc::level(h).taps, Taps::game);
    EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 0.0f);  // the dialog itself stays
    h.back();
    h.advance(0.8);
    EXPECT_EQ(svc::level(h).quit_dialog.state(), kit::QuitDialog::State::closed);
    EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 12.0f);
  }
}

// The reward is used up in all four cases, even where it unlocks nothing: the group is cleared and
// nothing is left waiting.
TEST(Reward, UnlocksOnlyTheGroupItWasFor) {
  struct Case {
    const char* what;
    std::optional<ItemGroup> group;
    bool hat_unlocked, scarf_unlocked;
  } cases[] = {
      {"no group", std::nullopt, false, false},
      {"another level's group", ItemGroup::elsa_dresses, false, false},
      {"hats", ItemGroup::snowman_hats, true, false},
      {"scarves", ItemGroup::snowman_scarves, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    // Locked before the level is entered; the asserts below make sure that both locks really show
    // before the reward comes.
    h.state().is_unlocked(ItemGroup::snowman_hats) = h.state().is_unlocked(ItemGroup::snowman_scarves) = false;
    h.state().is_unlocked(ItemGroup::elsa_dresses) = false;
    svc::enter(h, "Level3");
    ASSERT_TRUE(h.obj("H_lock").active_self());
    ASSERT_TRUE(h.obj("S_lock").active_self());
    h.state().reward_group = c.group;
    svc::command(h, "reward");
    h.frames(1);
    EXPECT_EQ(h.state().is_unlocked(ItemGroup::snowman_hats), c.hat_unlocked);
    EXPECT_EQ(h.obj("H_lock").active_self(), !c.hat_unlocked);
    EXPECT_EQ(h.state().is_unlocked(ItemGroup::snowman_scarves), c.scarf_unlocked);
    EXPECT_EQ(h.obj("S_lock").active_self(), !c.scarf_unlocked);
    EXPECT_FALSE(h.state().is_unlocked(ItemGroup::elsa_dresses)) << "only the level of the group unlocks it";
    // Also cleared for the Elsa dresses, which stay locked: the snowman's level takes a reward
    // meant for another level and does not pass it on.
    EXPECT_EQ(h.state().reward_group, std::nullopt);
    EXPECT_FALSE(reward_waiting(h));
  }
}

// ---- scripted play -----------------------------------------------------------------------------------------

const char* const kPlay = R"(
ads ready
wait 0.5
tap PlayBtn
wait 9
tap Level1
wait 1
tap 10 10
wait 5
reward
frames 2
state
)";

// Runs a script in a harness of its own and returns the whole trace by value, since the harness
// ends with the call. The script must parse, as its commands are used right after the check; what
// goes wrong while it runs is reported in result.
std::vector<eng::Json> play(const std::string& script, eng::PlayResult& result) {
  Harness h;
  std::string error;
  const auto commands = eng::parse_play_script(script, error);
  EXPECT_TRUE(commands) << error;
  result = eng::run_play_script(h.engine(), *commands, [&](int w, int ht) { h.resize(w, ht); });
  return h.trace().events();
}

// Two separate runs must agree on every traced event, not just on the ads. The ad events are then
// picked out of the first run and checked in order.
TEST(ScriptedPlay, AdsAndRewardCommandsGiveTheSameTraceEveryRun) {
  eng::PlayResult first, second;
  const auto a = play(kPlay, first), b = play(kPlay, second);
  ASSERT_EQ(first.exit_code, 0) << first.message;
  EXPECT_EQ(a, b);
  Events ads;
  for (const auto& e : a)
    if (e["event"] == "ad") ads.push_back(e["kind"].get<std::string>() + " " + e["action"].get<std::string>());
  EXPECT_EQ(ads, (Events{"interstitial request", "interstitial failed",  // the title's, before "ads ready"
                         "interstitial request", "interstitial loaded",  // the level select's
                         "interstitial show", "interstitial request", "interstitial loaded",
                         "interstitial closed",  // the tap at 10 10
                         "video reward"}));
}

// In turn: no argument, an unknown word, a word too many, and an argument where none is taken.
// These lines pass the parser and fail only when they are run, with exit code 2 and the script's
// line number in the message.
TEST(ScriptedPlay, MalformedAdsCommandsStopTheScript) {
  for (const char* line : {"ads", "ads full", "ads ready now", "reward 2"}) {
    SCOPED_TRACE(line);
    eng::PlayResult result;
    play(line, result);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.message.find("line 1"), std::string::npos) << result.message;
  }
}

}  // namespace
