#pragma once
// The game's random numbers, from one seedable generator with a fixed mapping so that a
// seed gives the same game on every machine: a 64-bit xoshiro256** generator seeded through
// splitmix64; Range(int) maps by 64-bit multiply-shift, floats take the top 24 bits.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random final {
 public:
  static void InitState(std::uint64_t seed);
  // Uniform in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  // Uniform in [min, max], both ends included.
  static float Range(float min, float max);
  // Uniform in [0, 1].
  static float value();
  // A point uniformly inside the unit sphere.
  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  // Raw 64 bits (for tools).
  static std::uint64_t NextBits();
  // Replaces the draws of Range(int, int) with a script (tests); empty restores the generator.
  // The script gets (min, max) and returns the value to use.
  using IntScript = int (*)(void* context, int min, int max);
  static void ScriptInts(IntScript script, void* context);
};

}  // namespace engine
