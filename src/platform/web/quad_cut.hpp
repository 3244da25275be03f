#pragma once
// The pass that leaves out of a frame's quads what is never seen, for renderers that shade every pixel they are
// given (a CPU rasteriser above all). Rectangles in, rectangles out: no GPU here, so it is tested on its own.
//
// An image with alpha is known by its cells of kCell x kCell texels: opaque, clear, or neither. A blended upright
// quad is cut into the pieces of its cells that are not clear, less what quads drawn after it paint opaque (their
// covers); the pieces give the picture the whole quad gives. A frame's backdrop is drawn as the screen less every
// cover.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/platform.hpp"

namespace plat::web {

inline constexpr int kCell = 16;
inline constexpr std::uint8_t kOpaqueCell = 1, kClearCell = 2;

struct Rect {
  int x0, y0, x1, y1;
  bool operator==(const Rect&) const = default;
};

// A piece of a quad, in screen pixels left to right and top to bottom, with its texture coordinates there.
struct Fragment {
  float x0, y0, x1, y1, u0, v0, u1, v1;
};

// Upright: a rectangle in screen axes (mirrored or not), as every quad but a turning one.
bool upright(const Quad& q);

// An image's cells merged into rectangles: its opaque ones (what it covers, in texels) and all but its clear ones
// (what is drawn of it, in cells).
struct ImageCells {
  std::vector<Rect> opaque_texels, drawn;
};

// The cells worth keeping for an image of w x h texels, `kinds` holding cols x rows cell kinds by row; none when
// the image would come in too many pieces or has nothing to leave out and nothing that covers.
std::optional<ImageCells> image_cells(int w, int h, const std::uint8_t* kinds);

// The rectangles of cells that `take` takes: runs in each row, a run growing downwards while the next row has the
// same one.
std::vector<Rect> merge_cells(const std::uint8_t* kinds, int w, int h, bool (*take)(std::uint8_t));

// The screen pixels a quad of an image of `texels` paints opaque, where `rects` (in texels) are opaque: the pixels
// whose centres lie inside by a margin, within the screen.
void add_covers(const Quad& q, Size texels, std::span<const Rect> rects, Size screen, std::vector<Rect>& out);

// The screen less the covers, as rectangles.
std::vector<Rect> screen_less(std::span<const Rect> covers, Size screen);

class QuadCutter {
 public:
  // Appends the pieces of an upright quad of an image of `texels` (with its cells, or none) that are not clear and
  // not under `covers`. False, with nothing appended, when the quad is best drawn whole.
  bool cut(const Quad& q, Size texels, const ImageCells* cells, std::span<const Rect> covers,
           std::vector<Fragment>& out);

 private:
  std::vector<Rect> near_;
  std::vector<float> edge_x_, edge_u_, edge_y_, edge_v_;
};

}  // namespace plat::web
