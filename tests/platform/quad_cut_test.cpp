#include "platform/web/quad_cut.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace plat::web {
namespace {

Quad rect_quad(float x0, float y0, float x1, float y1) { return Quad{{x0, x1, x1, x0}, {y0, y0, y1, y1}}; }

std::vector<Fragment> cut_of(const Quad& q, Size texels, const ImageCells* cells, const std::vector<Rect>& covers,
                             bool* cut = nullptr) {
  QuadCutter cutter;
  std::vector<Fragment> out;
  const bool was_cut = cutter.cut(q, texels, cells, covers, out);
  if (cut) *cut = was_cut;
  return out;
}

// Every whole pixel of the quad is drawn by exactly one piece unless a cover holds it (or, `clear`, it lies in a
// clear cell); a piece's texture coordinates at each of its edges are those the whole quad gives there.
void expect_tiles(const Quad& q, const std::vector<Fragment>& pieces, const std::vector<Rect>& covers,
                  const std::vector<Rect>& clear_pixels = {}) {
  const int x0 = int(std::min(q.x[0], q.x[1])), x1 = int(std::max(q.x[0], q.x[1]));
  const int y0 = int(std::min(q.y[0], q.y[3])), y1 = int(std::max(q.y[0], q.y[3]));
  auto inside = [](const Rect& r, float x, float y) { return x > r.x0 && x < r.x1 && y > r.y0 && y < r.y1; };
  int overdrawn = 0, missing = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
      int n = 0;
      for (const Fragment& f : pieces) n += cx > f.x0 && cx < f.x1 && cy > f.y0 && cy < f.y1;
      bool hidden = false;
      for (const Rect& c : covers) hidden |= inside(c, cx, cy);
      for (const Rect& c : clear_pixels) hidden |= inside(c, cx, cy);
      overdrawn += n > 1;
      missing += n == 0 && !hidden;
    }
  }
  EXPECT_EQ(overdrawn, 0);
  EXPECT_EQ(missing, 0);
  auto u_at = [&](float x) { return (x - q.x[0]) / (q.x[1] - q.x[0]); };
  auto v_at = [&](float y) { return (y - q.y[0]) / (q.y[3] - q.y[0]); };
  for (const Fragment& f : pieces) {
    EXPECT_LE(f.x0, f.x1);
    EXPECT_LE(f.y0, f.y1);
    EXPECT_NEAR(f.u0, u_at(f.x0), 1e-5);
    EXPECT_NEAR(f.u1, u_at(f.x1), 1e-5);
    EXPECT_NEAR(f.v0, v_at(f.y0), 1e-5);
    EXPECT_NEAR(f.v1, v_at(f.y1), 1e-5);
  }
}

TEST(QuadCut, WhatIsCutAndWhatStays) {
  const Size texels{64, 64};
  const Quad q = rect_quad(100, 100, 228, 228);  // drawn at twice its size
  struct Case {
    const char* what;
    Quad quad;
    std::vector<Rect> covers;
    bool cut;
    std::size_t pieces;
  } cases[] = {
      {"no cover, no cells: whole", q, {}, false, 0},
      {"a cover elsewhere: whole", q, {{0, 0, 50, 50}}, false, 0},
      {"a cover that takes too little stays: one piece", q, {{100, 100, 110, 110}}, true, 1},
      {"a cover in the middle: a frame of four", q, {{140, 140, 180, 180}}, true, 4},
      {"a cover over one side: one piece left", q, {{90, 90, 240, 160}}, true, 1},
      {"a cover over all of it: nothing drawn", q, {{0, 0, 300, 300}}, true, 0},
      {"a turning quad is never cut", Quad{{100, 228, 220, 92}, {100, 108, 228, 220}}, {{140, 140, 180, 180}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool cut = false;
    const auto pieces = cut_of(c.quad, texels, nullptr, c.covers, &cut);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(pieces.size(), c.pieces);
    if (cut && c.pieces > 1) expect_tiles(c.quad, pieces, c.covers);
  }
}

TEST(QuadCut, NewEdgesTakeTheWholeQuadsTextureCoordinates) {
  // Mirrored: the pieces still run left to right, with u falling.
  const Quad q = rect_quad(300, 50, 100, 250);
  const std::vector<Rect> covers = {{150, 100, 200, 180}};
  const auto pieces = cut_of(q, {100, 100}, nullptr, covers);
  ASSERT_EQ(pieces.size(), 4u);
  expect_tiles(q, pieces, covers);
  const Fragment* left = nullptr;
  for (const Fragment& f : pieces)
    if (f.x1 == 150) left = &f;
  ASSERT_NE(left, nullptr);
  EXPECT_FLOAT_EQ(left->u1, 0.75f);  // 150 is three quarters of the way from 300 to 100
}

TEST(QuadCut, ClearCellsAreLeftOut) {
  // 48x32 texels, 3x2 cells: the top row clear but its middle, the bottom row opaque but its right cell.
  const std::uint8_t kinds[] = {kClearCell, 0, kClearCell, kOpaqueCell, kOpaqueCell, 0};
  const auto cells = image_cells(48, 32, kinds);
  ASSERT_TRUE(cells.has_value());
  EXPECT_EQ(cells->opaque_texels, (std::vector<Rect>{{0, 16, 32, 32}}));
  const Quad q = rect_quad(10, 20, 10 + 96, 20 + 64);  // twice the size: a cell is 32 pixels
  const auto pieces = cut_of(q, {48, 32}, &*cells, {});
  // The clear cells' pixels: the top row's left and right cells.
  expect_tiles(q, pieces, {}, {{10, 20, 42, 52}, {74, 20, 106, 52}});
  float area = 0;
  for (const Fragment& f : pieces) area += (f.x1 - f.x0) * (f.y1 - f.y0);
  EXPECT_FLOAT_EQ(area, 96 * 64 - 2 * 32 * 32);
}

TEST(QuadCut, ImagesNotWorthCutting) {
  // Neither clear nor opaque anywhere: nothing to leave out, nothing that covers.
  const std::uint8_t plain[4] = {0, 0, 0, 0};
  EXPECT_FALSE(image_cells(32, 32, plain).has_value());
  // Opaque cells but no clear one: kept for covering, drawn whole.
  const std::uint8_t covering[4] = {kOpaqueCell, 0, 0, 0};
  const auto cells = image_cells(32, 32, covering);
  ASSERT_TRUE(cells.has_value());
  EXPECT_TRUE(cells->drawn.empty());
  // A chequerboard of 32x32 cells would be hundreds of pieces: drawn whole.
  std::vector<std::uint8_t> board(32 * 32);
  for (int i = 0; i < 32 * 32; ++i) board[std::size_t(i)] = ((i / 32 + i % 32) % 2) ? kClearCell : 0;
  EXPECT_FALSE(image_cells(512, 512, board.data()).has_value());
}

TEST(QuadCut, CoversHoldThePixelsWhoseCentresLieInside) {
  std::vector<Rect> out;
  static constexpr Rect kWhole[] = {{0, 0, 1, 1}};
  add_covers(rect_quad(10.4f, 5.0f, 20.6f, 15.0f), {1, 1}, kWhole, {100, 100}, out);
  add_covers(rect_quad(-5, -5, 5, 5), {1, 1}, kWhole, {100, 100}, out);       // clipped to the screen
  add_covers(rect_quad(40, 40, 40.3f, 60), {1, 1}, kWhole, {100, 100}, out);  // no pixel centre inside
  EXPECT_EQ(out, (std::vector<Rect>{{10, 5, 21, 15}, {0, 0, 5, 5}}));  // centres 10.5 to 20.5
}

TEST(QuadCut, TheScreenLessItsCovers) {
  const Size screen{200, 100};
  const std::vector<Rect> covers = {{20, 10, 80, 60}, {60, 40, 150, 90}, {0, 0, 10, 100}};
  const auto pieces = screen_less(covers, screen);
  for (int y = 0; y < screen.h; ++y) {
    for (int x = 0; x < screen.w; ++x) {
      int n = 0, covered = 0;
      for (const Rect& p : pieces) n += x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1;
      for (const Rect& c : covers) covered |= x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
      ASSERT_EQ(n, covered ? 0 : 1) << x << "," << y;
    }
  }
}

TEST(QuadCut, RandomCoversTileEveryQuad) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(0, 300), size(20, 120);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const float x0 = float(at(random)) + 0.25f, y0 = float(at(random)), w = float(size(random) * 2),
                h = float(size(random));
    const Quad q = round % 2 ? rect_quad(x0, y0, x0 + w, y0 + h) : rect_quad(x0 + w, y0, x0, y0 + h);
    std::vector<Rect> covers;
    for (int k = 0; k < 3; ++k) {
      const int cx = at(random), cy = at(random);
      covers.push_back({cx, cy, cx + size(random), cy + size(random)});
    }
    bool cut = false;
    const auto pieces = cut_of(q, {int(w), int(h)}, nullptr, covers, &cut);
    // Drawn whole only when no cover reaches it.
    if (!cut) {
      for (const Rect& c : covers)
        EXPECT_FALSE(float(c.x0) < x0 + w && float(c.x1) > x0 && float(c.y0) < y0 + h && float(c.y1) > y0);
      continue;
    }
    // A cover that takes too little is left alone and a piece stops being cut at 32: drawn pixels may lie under a
    // cover, never the other way round.
    expect_tiles(q, pieces, covers);
  }
}

}  // namespace
}  // namespace plat::web
