/*
 * Keeps an address waiting behind a sum until an answer, Back or a tap outside the card ends the
 * wait. A non-empty address_ is what puts the card up: ask() sets it, close() and an answer in
 * press() clear it, and input and drawing do nothing without it. wait_left() decides for taking
 * taps, for drawing and for the words alike whether the keys are there, so the three agree.
 */
#include "kit/parental_gate.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr const char* kOnes[] = {"",      "one",     "two",       "three",    "four",    "five",    "six",
                                 "seven", "eight",   "nine",      "ten",      "eleven",  "twelve",  "thirteen",
                                 "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr const char* kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// 11 to 99 in words: "fifty-six".
std::string in_words(int n) {
  // Numbers below twenty have their own word. From there 56 joins kTens[5] and kOnes[6] with a
  // hyphen, while 70 has no ones and stays "seventy".
  if (n < 20) return kOnes[n];
  return std::string(kTens[n / 10]) + (n % 10 ? std::string("-") + kOnes[n % 10] : "");
}

// The game's palette: dusk behind the card, dark outline and lilac words on the ice card.
constexpr plat::Rgba kDim{45, 42, 110, 160};
constexpr plat::Rgba kOutline{59, 47, 92, 255};
constexpr plat::Rgba kTitle{75, 63, 158, 255};
constexpr const char* kCardArt = "Sprites/UI/GateCard";
constexpr const char* kPictureArt = "Sprites/UI/GateGrownUp";
constexpr const char* kEntryArt = "Sprites/UI/GateEntry";
constexpr const char* kKeyArt = "Sprites/UI/GateKey";
constexpr const char* kCorrectArt = "Sprites/UI/GateBack";
constexpr const char* kOkArt = "Sprites/UI/GateOk";
constexpr const char* kEffectPlayer = "Audio Source";
constexpr const char* kClick = "Audio/click";

// A small generator of its own: the same run asks the same sums.
std::uint32_t next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  // The low bits of a generator like this repeat after a few steps, and the callers take
  // remainders, so the lowest eight are dropped.
  return state >> 8;
}

}  // namespace

void ParentalGate::ask(const std::string& address) {
  if (!enabled_) {
    engine_.open_url(address);
    return;
  }
  // Another request while the card is up changes neither its sum nor its address.
  if (showing()) return;
  std::uint32_t seed = ++asked_ * 2654435761u + static_cast<std::uint32_t>(engine_.frame());
  // Whole tens and a number that is not, with a sum from 100 to 189: a grown-up adds them at a glance.
  const int tens = 10 * (4 + static_cast<int>(next(seed) % 6));
  // Zero makes the loop draw at least once. With tens at 40, a draw of 57 is refused (97) and 68
  // is kept (108), so the answer has three digits.
  int other = 0;
  while (other % 10 == 0 || tens + other < 100) other = 11 + static_cast<int>(next(seed) % 89);
  answer_ = tens + other;
  question_ = sum_in_words(tens, other);
  typed_.clear();
  address_ = address;
  engine_.trace().emit("gate", {{"action", "open"}, {"address", address_}, {"question", question_}});
}

std::string ParentalGate::sum_in_words(int tens, int other) { return in_words(tens) + " plus " + in_words(other); }

// keys_from_ belongs to the gate and not to one card, so closing and asking again does not shorten
// the wait.
double ParentalGate::wait_left() const { return std::max(0.0, keys_from_ - engine_.time()); }

void ParentalGate::close(const char* how) {
  engine_.trace().emit("gate", {{"action", "close"}, {"by", how}});
  address_.clear();
}

void ParentalGate::press(int key) {
  // A key clicks as every button of the game does, on the scene's effect player.
  engine_.find(kEffectPlayer).play_once(engine_.load_clip(kClick));
  // Digits past kMaxDigits are dropped, which also keeps the number small enough for std::stoi
  // below.
  if (key < 10) {
    if (typed_.size() < kMaxDigits) typed_ += static_cast<char>('0' + key);
    return;
  }
  if (key == kCorrectKey) {
    if (!typed_.empty()) typed_.pop_back();
    return;
  }
  // OK on an empty field is no answer: the card stays, and std::stoi would throw on an empty
  // string.
  if (typed_.empty()) return;
  const int number = std::stoi(typed_);
  const bool right = number == answer_;
  engine_.trace().emit("gate", {{"action", "answer"}, {"answer", number}, {"right", right}});
  const std::string address = std::move(address_);
  // A moved-from string is not promised to be empty, and showing() depends on it. Right or wrong,
  // the card is down from here.
  address_.clear();
  if (right) engine_.open_url(address);
  else keys_from_ = engine_.time() + kWrongPause;
}

bool ParentalGate::take_input(const plat::FrameInput& in) {
  if (!showing()) return false;
  if (in.back_held) {
    close("back");
    return true;
  }
  // Frames without a press are taken too, so the caller sees the card as holding the input.
  if (!in.pointer_pressed) return true;
  const gate::Layout l = layout();
  // During the wait the keys are skipped, so a tap where they would be counts as a tap on the
  // card.
  if (wait_left() <= 0) {
    for (int k = 0; k < kKeys; ++k) {
      if (!l.keys[static_cast<std::size_t>(k)].contains(in.pointer_x, in.pointer_y)) continue;
      press(k);
      return true;
    }
  }
  // A tap on the card itself (its words, the field) does nothing; anywhere else closes it.
  if (!l.card.contains(in.pointer_x, in.pointer_y)) close("outside");
  return true;
}

std::vector<gate::Line> ParentalGate::lines() const {
  std::vector<gate::Line> out;
  if (!showing()) return out;
  const gate::Layout l = layout();
  out.push_back(l.title(kTitle));
  for (gate::Line& q : l.question(question_, kOutline)) out.push_back(std::move(q));
  if (!typed_.empty()) out.push_back(l.typed(typed_, kOutline));
  if (const double left = wait_left(); left > 0) {
    // Rounded up, so 4.2 seconds left reads as 5 and the last second reads "1 second", never 0.
    const int seconds = static_cast<int>(std::ceil(left));
    out.push_back(l.wait("Try again in " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"), kTitle));
  } else {
    // Only the digits get a label; the other two keys have pictures of their own.
    for (int k = 0; k < 10; ++k) out.push_back(l.key_label(k, kOutline));
  }
  return out;
}

// A picture of the game's art stretched over a box (the art's whole image; the trimmed part where it belongs).
void ParentalGate::draw_art(plat::Platform& p, const char* path, const Box& box) const {
  const eng::Sprite* art = engine_.load_sprite(path);
  if (!art) return;
  // The trim as shares of the whole image: a trim from 10 to 90 of 100 pixels, in a box 200 wide,
  // covers 20 to 180 of it.
  const float fx0 = float(art->trim.x) / float(art->pixels_w), fx1 = float(art->trim.x + art->trim.w) / float(art->pixels_w);
  const float fy0 = float(art->trim.y) / float(art->pixels_h), fy1 = float(art->trim.y + art->trim.h) / float(art->pixels_h);
  const float x0 = box.x + box.w * fx0, x1 = box.x + box.w * fx1, y0 = box.y + box.h * fy0, y1 = box.y + box.h * fy1;
  plat::Quad q;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) {
    q.x[k] = xs[k];
    q.y[k] = ys[k];
  }
  p.draw_quad(engine_.resources().texture(*art), q);
}

bool ParentalGate::draw(plat::Platform& p) const {
  if (!showing()) return false;
  const plat::Size s = p.screen_size();
  // Drawn from back to front: the dimmed screen, the card, its pictures and keys, then the words
  // on top.
  p.fill_rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h), kDim);
  const gate::Layout l = layout();
  draw_art(p, kCardArt, l.card);
  draw_art(p, kPictureArt, l.picture);
  draw_art(p, kEntryArt, l.entry);
  if (wait_left() <= 0) {
    for (int k = 0; k < kKeys; ++k)
      draw_art(p, k == kCorrectKey ? kCorrectArt : k == kOkKey ? kOkArt : kKeyArt, l.keys[static_cast<std::size_t>(k)]);
  }
  for (const gate::Line& line : lines())
    p.draw_text(line.text, line.place.centre_x(), line.place.centre_y(), line.px, line.colour);
  return true;
}

}  // namespace kit
