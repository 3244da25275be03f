#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/png_codec.hpp"
#include "soak.hpp"

namespace {

// Only the seed differs between calls, so reports can differ only through it or through the
// machine's own measurements.
eng::Json short_soak(std::uint64_t seed) {
  soak::Options o;
  o.seconds = 150;
  o.seed = seed;
  o.assets = GAME_ASSET_DIR;
  return soak::run(o);
}

TEST(Soak, SameSeedSameRunOtherSeedOtherRun) {
  const eng::Json first = short_soak(11), again = short_soak(11), other = short_soak(12);
  // Something was played, so equal reports say something.
  EXPECT_EQ(first["frames"], 150 * 60);
  EXPECT_GT(first["taps"].get<long>(), 50);
  EXPECT_GT(first["scenes_entered"].get<long>(), 1);
  EXPECT_EQ(first["problem_count"], 0) << first["problems"].dump();

  EXPECT_EQ(soak::comparable(first), soak::comparable(again));
  // Another seed plays another game, not just the same one under another number.
  auto played = [](const eng::Json& report) {
    eng::Json r = soak::comparable(report);
    r.erase("seed");
    return r;
  };
  EXPECT_NE(played(first), played(other));
  // Only memory and wall time are left out.
  EXPECT_FALSE(soak::comparable(first).contains("rss_end_kb"));
  EXPECT_TRUE(soak::comparable(first).contains("peak_objects"));
}

// The player taps the grown-ups' card's keys while it is up, and the report counts from the trace what the card
// let through: with the gate off the same player's link taps open their addresses at once; on, cards open, some
// are answered, and only a right answer opens a link. A fixed screen is never resized.
TEST(Soak, TapsTheGrownUpsCardAndCountsTheLinksItLetsThrough) {
  // Link taps come every few game minutes; a card answered, every few cards.
  auto run = [](bool gate) {
    soak::Options o;
    o.seconds = (gate ? 20 : 5) * 60;
    o.seed = 5;
    o.assets = GAME_ASSET_DIR;
    o.screen = plat::Size{844, 390};
    o.parental_gate = gate;
    return soak::run(o);
  };
  const eng::Json off = run(false), on = run(true);
  for (const eng::Json* r : {&off, &on}) {
    EXPECT_EQ((*r)["screen"], "844x390");
    EXPECT_EQ((*r)["resizes"], 0);
    EXPECT_EQ((*r)["problem_count"], 0) << (*r)["problems"].dump();
  }
  EXPECT_GT(off["links_opened"].get<long>(), 0);
  EXPECT_EQ(off["gate_cards_opened"], 0);
  const long cards = on["gate_cards_opened"].get<long>(), answers = on["gate_answers"].get<long>();
  EXPECT_GT(cards, 0);
  EXPECT_GT(answers, 0) << "digits and OK were tapped";
  EXPECT_LE(answers, cards);
  EXPECT_EQ(on["links_opened"], on["gate_right"]);
}

TEST(Soak, TellsAPictureFromWhatIsNotOne) {
  const std::string dir = ::testing::TempDir();
  plat::ImageRgb image;
  image.width = 4;
  image.height = 3;
  // 4 x 3 pixels of three bytes each make 36 bytes.
  image.pixels.assign(4 * 3 * 3, 200);
  const std::vector<std::uint8_t> png = plat::encode_png(image);
  ASSERT_FALSE(png.empty());

  auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const std::string png_bytes(png.begin(), png.end());
  const std::string good = write("good.png", png_bytes);
  // Five bytes end inside the eight-byte PNG signature.
  const std::string cut = write("cut.png", png_bytes.substr(0, 5));
  // As long as the real picture, so its size gives nothing away and only the content can.
  const std::string text = write("text.png", std::string(png_bytes.size(), 'x'));

  struct Case {
    std::string path;
    std::uintmax_t bytes;
    std::string problem;  // part of the answer; "" for none
  } cases[] = {
      {good, png.size(), ""},
      {good, png.size() + 1, "bytes on disk"},
      {cut, 5, "not a PNG"},
      {text, png.size(), "not a PNG"},
      {dir + "/missing.png", 10, "no such file"},
  };
  for (const Case& c : cases) {
    const std::string why = soak::picture_problem(c.path, c.bytes);
    // Searching for an empty string succeeds in any answer, so the case without a problem needs
    // its own exact comparison.
    if (c.problem.empty()) EXPECT_EQ(why, "") << c.path;
    else EXPECT_NE(why.find(c.problem), std::string::npos) << c.path << ": " << why;
  }
}

}  // namespace
