/*
 * Holds the easing curves as plain functions of progress t, and one table tying each to its
 * enumerator and its text name. Text is turned into an Ease once with find_ease, and eased then
 * indexes the table directly by the enumerator's value. That indexing relies on the table's order,
 * which is checked at compile time. The curves are meant for t from 0 to 1, starting at 0 and
 * ending at 1, though some leave that range on the way.
 */
#include "engine/easing.hpp"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float linear(float t) { return t; }
float in_quad(float t) { return t * t; }
float out_quad(float t) { return 1 - (1 - t) * (1 - t); }
float in_out_quad(float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2; }
float in_cubic(float t) { return t * t * t; }
float out_cubic(float t) { return 1 - std::pow(1 - t, 3.0f); }
float in_out_cubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2; }
float in_quart(float t) { return t * t * t * t; }
float out_quart(float t) { return 1 - std::pow(1 - t, 4.0f); }
float in_out_quart(float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2; }
float in_quint(float t) { return t * t * t * t * t; }
float out_quint(float t) { return 1 - std::pow(1 - t, 5.0f); }
float in_out_quint(float t) { return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2; }
float in_sine(float t) { return 1 - std::cos(t * kPi / 2); }
float out_sine(float t) { return std::sin(t * kPi / 2); }
float in_out_sine(float t) { return -(std::cos(kPi * t) - 1) / 2; }
// The power alone gives 2^-10, about 0.001, at t = 0, so the start is pinned to exactly 0.
// out_expo pins its end for the same reason.
float in_expo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float out_expo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float in_out_expo(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
// Beyond t = 1 the root's argument turns negative and the result is NaN.
float in_circ(float t) { return 1 - std::sqrt(1 - t * t); }
float out_circ(float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
float in_out_circ(float t) {
  return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
}
// Dips below zero before rising, to about -0.1 near t = 0.42, so callers must accept values
// outside 0 to 1.
float in_back(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float out_back(float t) { return 1 + (kBack + 1) * std::pow(t - 1, 3.0f) + kBack * std::pow(t - 1, 2.0f); }
float in_out_back(float t) {
  return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                  : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
}
// Four parabolas of equal steepness, each shifted to its own low point: 0, 0.75, 0.9375 and
// 0.984375. At t = 0.5 the second applies: t becomes about -0.045, giving 0.0156 + 0.75 = 0.7656.
// The first arc reaches 1 at t = 1 / 2.75, where the next begins.
float out_bounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float in_bounce(float t) { return 1 - out_bounce(1 - t); }
float in_out_bounce(float t) { return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2; }
float in_elastic(float t) {
  // Pins both ends and clamps t outside them; the formula by itself would start slightly off zero.
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float out_elastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}
float in_out_elastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  constexpr float c = 2 * kPi / 4.5f;
  return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                  : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
}
float spring(float t) {
  // The sine term fades out as t nears 1 and the last factor shrinks from 2.2 to 1, so the curve
  // ends on 1. Past 1 the fractional power has a negative base and yields NaN.
  return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
}

struct Curve {
  std::string_view name;
  Ease ease;
  float (*at)(float);
};

// In the order of the enumerators: a curve is found by its enumerator's value.
constexpr Curve kCurves[] = {
    {"linear", Ease::linear, linear},
    {"easeInQuad", Ease::in_quad, in_quad},
    {"easeOutQuad", Ease::out_quad, out_quad},
    {"easeInOutQuad", Ease::in_out_quad, in_out_quad},
    {"easeInCubic", Ease::in_cubic, in_cubic},
    {"easeOutCubic", Ease::out_cubic, out_cubic},
    {"easeInOutCubic", Ease::in_out_cubic, in_out_cubic},
    {"easeInQuart", Ease::in_quart, in_quart},
    {"easeOutQuart", Ease::out_quart, out_quart},
    {"easeInOutQuart", Ease::in_out_quart, in_out_quart},
    {"easeInQuint", Ease::in_quint, in_quint},
    {"easeOutQuint", Ease::out_quint, out_quint},
    {"easeInOutQuint", Ease::in_out_quint, in_out_quint},
    {"easeInSine", Ease::in_sine, in_sine},
    {"easeOutSine", Ease::out_sine, out_sine},
    {"easeInOutSine", Ease::in_out_sine, in_out_sine},
    {"easeInExpo", Ease::in_expo, in_expo},
    {"easeOutExpo", Ease::out_expo, out_expo},
    {"easeInOutExpo", Ease::in_out_expo, in_out_expo},
    {"easeInCirc", Ease::in_circ, in_circ},
    {"easeOutCirc", Ease::out_circ, out_circ},
    {"easeInOutCirc", Ease::in_out_circ, in_out_circ},
    {"easeInBack", Ease::in_back, in_back},
    {"easeOutBack", Ease::out_back, out_back},
    {"easeInOutBack", Ease::in_out_back, in_out_back},
    {"easeInBounce", Ease::in_bounce, in_bounce},
    {"easeOutBounce", Ease::out_bounce, out_bounce},
    {"easeInOutBounce", Ease::in_out_bounce, in_out_bounce},
    {"easeInElastic", Ease::in_elastic, in_elastic},
    {"easeOutElastic", Ease::out_elastic, out_elastic},
    {"easeInOutElastic", Ease::in_out_elastic, in_out_elastic},
    {"spring", Ease::spring, spring},
};

constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < std::size(kCurves); ++i)
    if (static_cast<std::size_t>(kCurves[i].ease) != i) return false;
  // The length is measured against spring, so spring has to stay the last enumerator.
  return std::size(kCurves) == static_cast<std::size_t>(Ease::spring) + 1;
}
static_assert(in_enum_order(), "kCurves lists every Ease once, in the enumerators' order");

}  // namespace

// Passes t through unclamped; keeping it within 0 to 1 is the caller's job.
float eased(Ease ease, float t) {
  const auto index = static_cast<std::size_t>(ease);
  // Only a cast can make an Ease outside the list; that is a bug to stop at, not a curve to guess.
  if (index >= std::size(kCurves)) std::abort();
  return kCurves[index].at(t);
}

// Matches the whole name, case included: "easeInQuad" is found, "easeinquad" gives nullopt. It
// scans the table, so keep the resulting Ease instead of looking it up every frame.
std::optional<Ease> find_ease(std::string_view name) {
  for (const Curve& curve : kCurves)
    if (curve.name == name) return curve.ease;
  return std::nullopt;
}

}  // namespace eng
