#include <gtest/gtest.h>

#include "dress_up.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

// Which of the six shelves show, as "100000" for dress page 1 alone.
std::string shelves_shown(Harness& h) {
  std::string out;
  for (int i = 0; i < 6; ++i) out += h.obj("ShelfItems/" + std::to_string(i)).active() ? '1' : '0';
  return out;
}

// The items whose worn mark is on, on every shelf page, shown or not: "CED5 CEH4".
std::string marked(Harness& h) {
  std::string out;
  for (int p = 0; p < 6; ++p) {
    const eng::Obj page = h.obj("ShelfItems/" + std::to_string(p));
    for (int i = 0; i < page.child_count(); ++i) {
      const eng::Obj item = page.child(i);
      if (item.child_count() > 0 && item.child(0).active_self()) out += (out.empty() ? "" : " ") + item.name();
    }
  }
  return out;
}

TEST(DressUpShelf, MarksWhatTheDollWears) {
  struct Step {
    const char* tap;  // "D3" is the doll's dress item 3, "Next" a button
    const char* marked;
  } steps[] = {{"D3", "D3"},           {"Next", "D3"},          {"D5", "D5"},   {"HairBtn", "D5"},
               {"H4", "D5 H4"},        {"H4", "D5"},            {"ChainBtn", "D5"}, {"C1", "D5 C1"},
               {"C6", "D5 C6"},        {"C6", "D5"},            {"StudBtn", "D5"},  {"S2", "D5 S2"},
               {"DressBtn", "D5 S2"},  {"Next", "D5 S2"},       {"D5", "S2"}};
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    EXPECT_EQ(marked(h), "") << "the doll starts in the scene's own look";
    const std::string prefix = std::string("C") + d.letter;
    for (const Step& s : steps) {
      SCOPED_TRACE(s.tap);
      const std::string tap = s.tap;
      h.tap(tap.size() == 2 ? prefix + tap : tap);
      std::string expected;
      for (std::size_t at = 0; at < std::string(s.marked).size(); at += 3)
        expected += (expected.empty() ? "" : " ") + prefix + std::string(s.marked).substr(at, 2);
      EXPECT_EQ(marked(h), expected);
    }
  }
}

TEST(DressUpShelf, NextAndPrevGoRoundTheThreeDressPages) {
  struct Step {
    const char* button;
    const char* shown;
    int page;  // what Elsa's level logs after "Prev"
  } steps[] = {{"Next", "010000", 2}, {"Next", "001000", 3}, {"Next", "100000", 1}, {"Prev", "001000", 3},
               {"Prev", "010000", 2}, {"Prev", "100000", 1}, {"Prev", "001000", 3}};
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    EXPECT_EQ(shelves_shown(h), "100000");
    std::vector<std::string> expected_logs;
    const std::size_t m = h.mark();
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.page));
      h.tap(s.button);
      EXPECT_EQ(shelves_shown(h), s.shown);
      // Only Elsa's level writes the page to the debug log, and only after "Prev".
      if (std::string(d.scene) == "Level1" && std::string(s.button) == "Prev")
        expected_logs.push_back(std::to_string(s.page));
    }
    EXPECT_EQ(h.logs(m), expected_logs);
  }
}

TEST(DressUpShelf, CategoryButtonsSwapTheShelfAndMoveTheMarker) {
  struct Case {
    const char* button;
    const char* shown;
    const char* picture;
    bool arrows;
  } cases[] = {{"HairBtn", "000100", "Shelf1", false},
               {"ChainBtn", "000010", "Shelf1", false},
               {"StudBtn", "000001", "Shelf1", false},
               {"DressBtn", "100000", "Shelf0", true}};
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button);
      const std::size_t m = h.mark();
      h.tap(c.button);
      EXPECT_EQ(shelves_shown(h), c.shown);
      EXPECT_EQ(h.obj("ShelfItems/6").sprite_name(), c.picture);
      EXPECT_TRUE(h.obj("ShelfItems/6").active());
      EXPECT_EQ(h.obj("UI/0").active(), c.arrows);
      EXPECT_EQ(h.obj("UI/1").active(), c.arrows);
      EXPECT_FLOAT_EQ(h.obj("active").position().x, h.obj(c.button).position().x);
      EXPECT_FLOAT_EQ(h.obj("active").position().y, h.obj(c.button).position().y);
      // Anna's level names the shelf picture it has just loaded after "HairBtn".
      const bool logs = std::string(d.scene) == "Level2" && std::string(c.button) == "HairBtn";
      EXPECT_EQ(h.logs(m), logs ? std::vector<std::string>{"Shelf1"} : std::vector<std::string>{});
    }
  }
}

TEST(DressUpShelf, DressButtonReturnsToPageOne) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    h.tap("Next");
    h.tap("HairBtn");
    // The page is kept while another shelf shows: the arrows, switched back on by hand, go on from page 2.
    h.obj("UI/0").set_active(true);
    h.tap("Next");
    EXPECT_EQ(shelves_shown(h), "001100");
    h.tap("DressBtn");
    EXPECT_EQ(shelves_shown(h), "100000");
    h.tap("Next");
    EXPECT_EQ(shelves_shown(h), "010000");
  }
}

TEST(DressUpShelf, PagingLeavesTheOtherShelvesAlone) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    h.tap("HairBtn");
    // The arrows are hidden now; switched back on by hand they page the dresses under the hair shelf.
    h.obj("UI/0").set_active(true);
    h.tap("Next");
    EXPECT_EQ(shelves_shown(h), "010100");
  }
}

}  // namespace
