/*
 * Shapes a note's level from half-cosine ramps: attack and decay while it is held, then a release.
 */
#include "envelope.hpp"

#include <cmath>
#include <numbers>

namespace synth {
namespace {

double rise(double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); }

double held_level(const Envelope& env, double t) {
  // A zero attack or decay skips its branch, so nothing is divided by zero.
  if (t < env.attack) return rise(t / env.attack);
  t -= env.attack;
  if (t < env.decay) return env.sustain + (1.0 - env.sustain) * (1.0 - rise(t / env.decay));
  return env.sustain;
}

}  // namespace

double envelope_level(const Envelope& env, double t, double dur) {
  if (t <= 0.0) return 0.0;
  if (t < dur) return held_level(env, t);
  const double since_off = t - dur;
  if (since_off >= env.release) return 0.0;
  // The release scales the level reached at dur, so a note let go mid-attack does not jump: attack
  // 0.2 and dur 0.1 fall from 0.5.
  return held_level(env, dur) * (1.0 - rise(since_off / env.release));
}

}  // namespace synth
