#include "kit/taps.hpp"

namespace kit {

eng::Sequence pop(eng::Obj target, float half_time) {
  // Absolute scales: the pop always finishes at full size on the object it started on.
  co_await target.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = half_time});
  co_await target.scale_to({.scale = {1, 1, 1}, .time = half_time});
}

}  // namespace kit
