#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

// Easing curves map progress 0..1 to eased progress (0 at 0, 1 at 1; back and elastic curves overshoot). Code names
// a curve by its enumerator, so a misspelt curve does not build; scene data names it by its standard name
// ("easeInOutBack"), read through find_ease so that an unknown name is a load error.
enum class Ease : std::uint8_t {
  linear,
  in_quad, out_quad, in_out_quad,
  in_cubic, out_cubic, in_out_cubic,
  in_quart, out_quart, in_out_quart,
  in_quint, out_quint, in_out_quint,
  in_sine, out_sine, in_out_sine,
  in_expo, out_expo, in_out_expo,
  in_circ, out_circ, in_out_circ,
  in_back, out_back, in_out_back,
  in_bounce, out_bounce, in_out_bounce,
  in_elastic, out_elastic, in_out_elastic,
  spring,
};

// Progress `t` (0..1) along the curve.
float eased(Ease ease, float t);

// The curve of a standard name ("easeOutExpo", "easeInOutBack", "linear", ...); nothing for an unknown name.
std::optional<Ease> find_ease(std::string_view name);

}  // namespace eng
