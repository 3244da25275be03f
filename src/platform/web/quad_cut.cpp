#include "platform/web/quad_cut.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat::web {
namespace {

// An image with alpha in more pieces than this is drawn whole: pieces cost a little each.
constexpr std::size_t kMostPiecesPerImage = 256;
// A cover that would take fewer pixels than this out of a piece is left alone, and a piece once in this many
// fragments is cut no more.
constexpr float kLeastCut = 256;
constexpr std::size_t kMostFragments = 32;

// The texture coordinate along one axis of a quad whose corners, snapped to the rasteriser's 1/16 pixel grid, are
// at `from` and `to`.
struct Axis {
  float from, to;
  float at(float p) const { return to == from ? 0.0f : (p - from) / (to - from); }
};

float snap(float p) { return std::round(p * 16.0f) / 16.0f; }

// A quad's cell edges along one axis on whole pixels (a pixel centre then lies inside its cell's true edges and the
// rasteriser moves no such edge), each with the texture coordinate the whole quad gives there.
void cell_edges(float from, float to, int texels, const Axis& axis, std::vector<float>& at, std::vector<float>& uv) {
  const int n = (texels + kCell - 1) / kCell;
  const float lo = std::min(from, to), hi = std::max(from, to);
  at.assign(std::size_t(n) + 1, from);
  uv.assign(std::size_t(n) + 1, 0.0f);
  for (int k = 1; k < n; ++k) {
    at[std::size_t(k)] = std::clamp(std::round(from + (to - from) * (float(k * kCell) / float(texels))), lo, hi);
    uv[std::size_t(k)] = axis.at(at[std::size_t(k)]);
  }
  at[std::size_t(n)] = to;
  uv[std::size_t(n)] = 1.0f;
}

// Appends `f`, left to right and top to bottom, less what each cover takes out of it. A cut edge takes the texture
// coordinate the whole quad gives there; the edges it keeps keep theirs, so neighbours share numbers and every pixel
// is drawn by one piece.
void add_fragment(Fragment f, std::span<const Rect> covers, const Axis& ax, const Axis& ay,
                  std::vector<Fragment>& out) {
  if (f.x0 > f.x1) std::swap(f.x0, f.x1), std::swap(f.u0, f.u1);
  if (f.y0 > f.y1) std::swap(f.y0, f.y1), std::swap(f.v0, f.v1);
  const std::size_t from = out.size();
  out.push_back(f);
  for (const Rect& c : covers) {
    for (std::size_t k = from; k < out.size() && out.size() - from < kMostFragments;) {
      const Fragment g = out[k];
      const float x0 = std::max(g.x0, float(c.x0)), x1 = std::min(g.x1, float(c.x1));
      const float y0 = std::max(g.y0, float(c.y0)), y1 = std::min(g.y1, float(c.y1));
      if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) < kLeastCut) {
        ++k;
        continue;
      }
      const float u0 = x0 == g.x0 ? g.u0 : ax.at(x0), u1 = x1 == g.x1 ? g.u1 : ax.at(x1);
      const float v0 = y0 == g.y0 ? g.v0 : ay.at(y0), v1 = y1 == g.y1 ? g.v1 : ay.at(y1);
      out.erase(out.begin() + std::ptrdiff_t(k));
      if (g.y0 < y0) out.push_back({g.x0, g.y0, g.x1, y0, g.u0, g.v0, g.u1, v0});
      if (y1 < g.y1) out.push_back({g.x0, y1, g.x1, g.y1, g.u0, v1, g.u1, g.v1});
      if (g.x0 < x0) out.push_back({g.x0, y0, x0, y1, g.u0, v0, u0, v1});
      if (x1 < g.x1) out.push_back({x1, y0, g.x1, y1, u1, v0, g.u1, v1});
    }
  }
}

// The whole pixels whose centres lie inside [a, b] by a margin: the rasteriser's rounding never moves them out, nor
// their samples out of the cell's texels and the one around them.
bool inner_pixels(float a, float b, int limit, int& lo, int& hi) {
  constexpr float kMargin = 0.01f;
  lo = std::max(0, int(std::floor(std::min(a, b) - 0.5f + kMargin)) + 1);
  hi = std::min(limit, int(std::ceil(std::max(a, b) - 0.5f - kMargin)));
  return lo < hi;
}

}  // namespace

bool upright(const Quad& q) {
  return q.y[0] == q.y[1] && q.y[2] == q.y[3] && q.x[0] == q.x[3] && q.x[1] == q.x[2];
}

std::vector<Rect> merge_cells(const std::uint8_t* kinds, int w, int h, bool (*take)(std::uint8_t)) {
  const int cols = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell;
  std::vector<Rect> done, open, next;
  for (int r = 0; r <= rows; ++r) {
    next.clear();
    for (int c = 0; r < rows && c < cols;) {
      if (!take(kinds[r * cols + c])) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < cols && take(kinds[r * cols + end])) ++end;
      auto same = std::find_if(open.begin(), open.end(), [&](const Rect& o) { return o.x0 == c && o.x1 == end; });
      if (same != open.end()) {
        next.push_back(*same);
        open.erase(same);
      } else {
        next.push_back({c, r, end, r});
      }
      c = end;
    }
    for (Rect& o : open) done.push_back({o.x0, o.y0, o.x1, r});
    std::swap(open, next);
  }
  return done;
}

std::optional<ImageCells> image_cells(int w, int h, const std::uint8_t* kinds) {
  const std::vector<Rect> opaque = merge_cells(kinds, w, h, [](std::uint8_t k) { return k == kOpaqueCell; });
  std::vector<Rect> drawn = merge_cells(kinds, w, h, [](std::uint8_t k) { return k != kClearCell; });
  const std::size_t cell_count = std::size_t((w + kCell - 1) / kCell) * std::size_t((h + kCell - 1) / kCell);
  const bool any_clear = std::find(kinds, kinds + cell_count, kClearCell) != kinds + cell_count;
  if (drawn.size() > kMostPiecesPerImage || (opaque.empty() && !any_clear)) return std::nullopt;
  // Nothing clear, nothing to leave out: drawn whole, its opaque cells still covering.
  if (!any_clear) drawn.clear();
  ImageCells cells{{}, std::move(drawn)};
  for (const Rect& t : opaque)
    cells.opaque_texels.push_back({t.x0 * kCell, t.y0 * kCell, std::min(t.x1 * kCell, w), std::min(t.y1 * kCell, h)});
  return cells;
}

void add_covers(const Quad& q, Size texels, std::span<const Rect> rects, Size screen, std::vector<Rect>& out) {
  const float tw = float(texels.w), th = float(texels.h);
  for (const Rect& t : rects) {
    Rect s;
    if (inner_pixels(q.x[0] + (q.x[1] - q.x[0]) * (float(t.x0) / tw), q.x[0] + (q.x[1] - q.x[0]) * (float(t.x1) / tw),
                     screen.w, s.x0, s.x1) &&
        inner_pixels(q.y[0] + (q.y[3] - q.y[0]) * (float(t.y0) / th), q.y[0] + (q.y[3] - q.y[0]) * (float(t.y1) / th),
                     screen.h, s.y0, s.y1))
      out.push_back(s);
  }
}

// In each band between the covers' top and bottom edges, the gaps between the covers that span it; a band with the
// same gaps as the one above extends that one's pieces.
std::vector<Rect> screen_less(std::span<const Rect> covers, Size screen) {
  std::vector<Rect> pieces;
  std::vector<int> ys = {0, screen.h};
  for (const Rect& c : covers) {
    ys.push_back(c.y0);
    ys.push_back(c.y1);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::pair<int, int>> spans, gaps, last_gaps;
  std::size_t band_first = 0;  // the previous band's pieces
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y0 = ys[i], y1 = ys[i + 1];
    spans.clear();
    for (const Rect& c : covers)
      if (c.y0 <= y0 && c.y1 >= y1) spans.push_back({c.x0, c.x1});
    std::sort(spans.begin(), spans.end());
    gaps.clear();
    int x = 0;
    for (const auto& [a, b] : spans) {
      if (a > x) gaps.push_back({x, a});
      x = std::max(x, b);
    }
    if (x < screen.w) gaps.push_back({x, screen.w});
    if (i > 0 && gaps == last_gaps) {
      for (std::size_t k = band_first; k < pieces.size(); ++k) pieces[k].y1 = y1;
      continue;
    }
    band_first = pieces.size();
    for (const auto& [a, b] : gaps) pieces.push_back({a, y0, b, y1});
    last_gaps = gaps;
  }
  return pieces;
}

bool QuadCutter::cut(const Quad& q, Size texels, const ImageCells* cells, std::span<const Rect> covers,
                     std::vector<Fragment>& out) {
  if (!upright(q)) return false;
  const bool in_cells = cells && !cells->drawn.empty();
  const float qx0 = std::min(q.x[0], q.x[1]), qx1 = std::max(q.x[0], q.x[1]);
  const float qy0 = std::min(q.y[0], q.y[3]), qy1 = std::max(q.y[0], q.y[3]);
  near_.clear();
  for (const Rect& c : covers)
    if (float(c.x0) < qx1 && float(c.x1) > qx0 && float(c.y0) < qy1 && float(c.y1) > qy0) near_.push_back(c);
  if (!in_cells && near_.empty()) return false;

  const Axis ax{snap(q.x[0]), snap(q.x[1])}, ay{snap(q.y[0]), snap(q.y[3])};
  if (!in_cells) {
    add_fragment({q.x[0], q.y[0], q.x[1], q.y[3], 0, 0, 1, 1}, near_, ax, ay, out);
    return true;
  }
  cell_edges(q.x[0], q.x[1], texels.w, ax, edge_x_, edge_u_);
  cell_edges(q.y[0], q.y[3], texels.h, ay, edge_y_, edge_v_);
  for (const Rect& c : cells->drawn)
    add_fragment({edge_x_[std::size_t(c.x0)], edge_y_[std::size_t(c.y0)], edge_x_[std::size_t(c.x1)],
                  edge_y_[std::size_t(c.y1)], edge_u_[std::size_t(c.x0)], edge_v_[std::size_t(c.y0)],
                  edge_u_[std::size_t(c.x1)], edge_v_[std::size_t(c.y1)]},
                 near_, ax, ay, out);
  return true;
}

}  // namespace plat::web
