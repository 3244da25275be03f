#include "engine/easing.hpp"

#include <cmath>
#include <utility>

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
float in_expo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float out_expo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float in_out_expo(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
float in_circ(float t) { return 1 - std::sqrt(1 - t * t); }
float out_circ(float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
float in_out_circ(float t) {
  return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
}
float in_back(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float out_back(float t) { return 1 + (kBack + 1) * std::pow(t - 1, 3.0f) + kBack * std::pow(t - 1, 2.0f); }
float in_out_back(float t) {
  return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                  : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
}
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
  return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
}

constexpr std::pair<std::string_view, Ease> kCurves[] = {
    {"linear", linear},
    {"easeInQuad", in_quad}, {"easeOutQuad", out_quad}, {"easeInOutQuad", in_out_quad},
    {"easeInCubic", in_cubic}, {"easeOutCubic", out_cubic}, {"easeInOutCubic", in_out_cubic},
    {"easeInQuart", in_quart}, {"easeOutQuart", out_quart}, {"easeInOutQuart", in_out_quart},
    {"easeInQuint", in_quint}, {"easeOutQuint", out_quint}, {"easeInOutQuint", in_out_quint},
    {"easeInSine", in_sine}, {"easeOutSine", out_sine}, {"easeInOutSine", in_out_sine},
    {"easeInExpo", in_expo}, {"easeOutExpo", out_expo}, {"easeInOutExpo", in_out_expo},
    {"easeInCirc", in_circ}, {"easeOutCirc", out_circ}, {"easeInOutCirc", in_out_circ},
    {"easeInBack", in_back}, {"easeOutBack", out_back}, {"easeInOutBack", in_out_back},
    {"easeInBounce", in_bounce}, {"easeOutBounce", out_bounce}, {"easeInOutBounce", in_out_bounce},
    {"easeInElastic", in_elastic}, {"easeOutElastic", out_elastic}, {"easeInOutElastic", in_out_elastic},
    {"spring", spring},
};

}  // namespace

Ease find_ease(std::string_view name) {
  for (const auto& [curve_name, curve] : kCurves)
    if (curve_name == name) return curve;
  return nullptr;
}

}  // namespace eng
