#pragma once

#include <cmath>
#include <numbers>

namespace synth {

// Trapezoidal state-variable band-pass: stays stable while its centre moves every sample. Unity gain at the centre.
class BandPass {
 public:
  double process(double in, double centre_hz, double q, double sample_rate) {
    const double g = std::tan(std::numbers::pi * centre_hz / sample_rate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return k * v1;
  }

 private:
  double ic1_ = 0.0;
  double ic2_ = 0.0;
};

}  // namespace synth
