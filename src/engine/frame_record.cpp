/*
 * Between begin_frame() and end_frame(), screen drawing becomes a list of commands, which is
 * replayed on the inner platform only when it differs from the last list shown. Drawing into a
 * target bypasses the list, and so does the rest of a frame once a read-back has forced the kept
 * commands out. The two lists, the two sizes and shown_valid_ together record whether the screen
 * already holds this frame.
 */
#include "engine/frame_record.hpp"

#include <algorithm>

namespace eng {

bool FrameRecord::Command::operator==(const Command& o) const {
  // All nine floats are compared for every kind; the ones a kind does not use stay zero from their
  // initialiser, so they never make equal commands differ.
  return kind == o.kind && texture == o.texture && std::equal(v, v + 9, o.v) && colour.r == o.colour.r &&
         colour.g == o.colour.g && colour.b == o.colour.b && colour.a == o.colour.a && text == o.text;
}

void FrameRecord::begin_frame() {
  recording_ = true;
  straight_ = false;
  target_drawn_ = false;
  frame_.clear();
  size_ = inner_.screen_size();
}

bool FrameRecord::end_frame(bool force) {
  if (straight_) {
    // Read back halfway: it has been drawn already and is not what the next frame compares with.
    straight_ = false;
    // shown_ still holds an older frame, so the next one must be drawn even if its list equals
    // that.
    shown_valid_ = false;
    return true;
  }
  recording_ = false;
  // The size counts too: the same commands on a resized screen need drawing again. The lists are
  // compared last, when nothing cheaper has settled it.
  const bool changed = force || target_drawn_ || !shown_valid_ || !(size_ == shown_size_) || frame_ != shown_;
  if (!changed) return false;
  for (const Command& c : frame_) draw(c);
  // The swap also hands the old list's storage to frame_, which begin_frame() clears and fills
  // again.
  std::swap(shown_, frame_);
  shown_size_ = size_;
  shown_valid_ = true;
  return true;
}

void FrameRecord::draw(const Command& c) {
  switch (c.kind) {
    case Command::Kind::clear: inner_.begin_draw(c.colour); break;
    case Command::Kind::quad: {
      plat::Quad q;
      std::copy(c.v, c.v + 4, q.x);
      std::copy(c.v + 4, c.v + 8, q.y);
      q.alpha = c.v[8];
      inner_.draw_quad(c.texture, q);
      break;
    }
    case Command::Kind::rect: inner_.fill_rect(c.v[0], c.v[1], c.v[2], c.v[3], c.colour); break;
    case Command::Kind::text: inner_.draw_text(c.text, c.v[0], c.v[1], c.v[2], c.colour); break;
  }
}

// With recording_ off, the rest of the frame goes straight to the inner platform, after the
// replayed commands, so the order holds. A second read-back in the same frame finds nothing left
// to replay.
void FrameRecord::draw_kept() {
  if (!recording_) return;
  recording_ = false;
  straight_ = true;
  for (const Command& c : frame_) draw(c);
}

void FrameRecord::begin_draw(plat::Rgba clear) {
  if (!keeping()) return inner_.begin_draw(clear);
  // The kind stays at its default, clear.
  Command c;
  c.colour = clear;
  frame_.push_back(std::move(c));
}

void FrameRecord::draw_quad(plat::TextureId texture, const plat::Quad& quad) {
  if (!keeping()) return inner_.draw_quad(texture, quad);
  Command c;
  c.kind = Command::Kind::quad;
  c.texture = texture;
  std::copy(quad.x, quad.x + 4, c.v);
  std::copy(quad.y, quad.y + 4, c.v + 4);
  c.v[8] = quad.alpha;
  frame_.push_back(std::move(c));
}

void FrameRecord::fill_rect(float x, float y, float w, float h, plat::Rgba colour) {
  if (!keeping()) return inner_.fill_rect(x, y, w, h, colour);
  Command c;
  c.kind = Command::Kind::rect;
  c.v[0] = x, c.v[1] = y, c.v[2] = w, c.v[3] = h;
  c.colour = colour;
  frame_.push_back(std::move(c));
}

void FrameRecord::draw_text(const std::string& text, float centre_x, float centre_y, float pixel_height,
                            plat::Rgba colour) {
  if (!keeping()) return inner_.draw_text(text, centre_x, centre_y, pixel_height, colour);
  Command c;
  c.kind = Command::Kind::text;
  c.v[0] = centre_x, c.v[1] = centre_y, c.v[2] = pixel_height;
  c.colour = colour;
  c.text = text;
  frame_.push_back(std::move(c));
}

void FrameRecord::begin_target(plat::TextureId target) {
  // A group's picture made again changes the screen though its quad may not move.
  if (recording_) target_drawn_ = true;
  // This turns keeping() off, so a group's parts reach its texture at once and stay out of the
  // screen's list.
  in_target_ = true;
  inner_.begin_target(target);
}

void FrameRecord::end_target() {
  in_target_ = false;
  inner_.end_target();
}

void FrameRecord::release_texture(plat::TextureId texture) {
  // Its id may come back for another picture: the same list would then not look the same.
  const auto drawn = [texture](const Command& c) { return c.kind == Command::Kind::quad && c.texture == texture; };
  if (std::any_of(shown_.begin(), shown_.end(), drawn)) shown_valid_ = false;
  inner_.release_texture(texture);
}

// The kept commands must reach the inner platform first, or the flush would miss them.
void FrameRecord::flush_drawing() {
  draw_kept();
  inner_.flush_drawing();
}

plat::ImageRgb FrameRecord::read_pixels() {
  draw_kept();
  return inner_.read_pixels();
}

std::function<plat::ImageRgb()> FrameRecord::grab_pixels() {
  draw_kept();
  return inner_.grab_pixels();
}

}  // namespace eng
