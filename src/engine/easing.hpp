#pragma once
#include <string_view>

namespace eng {

// An easing curve maps progress 0..1 to eased progress (0 at 0, 1 at 1; back and elastic curves overshoot).
using Ease = float (*)(float);

// The curve of a standard name ("easeOutExpo", "easeInOutBack", "linear", ...); nullptr for an unknown name.
Ease find_ease(std::string_view name);

}  // namespace eng
