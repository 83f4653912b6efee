#include "engine/core/random.h"

#include <cmath>

namespace engine {
namespace {

struct Generator {
  std::uint64_t s[4];
  Random::IntScript script = nullptr;
  void* script_context = nullptr;
};

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Generator& Gen() {
  static Generator g = [] {
    Generator gen{};
    std::uint64_t seed = 0x5EED5EED12345678ull;
    for (auto& w : gen.s) w = SplitMix(seed);
    return gen;
  }();
  return g;
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::InitState(std::uint64_t seed) {
  Generator& g = Gen();
  for (auto& w : g.s) w = SplitMix(seed);
}

std::uint64_t Random::NextBits() {
  auto& s = Gen().s;
  std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  Generator& g = Gen();
  if (g.script != nullptr) return g.script(g.script_context, min, max);
  if (max <= min) return min;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  std::uint64_t r = NextBits() >> 32;  // 32 random bits
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>((r * span) >> 32));
}

float Random::value() {
  // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextBits() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector3 Random::insideUnitSphere() {
  while (true) {
    Vector3 p{value() * 2 - 1, value() * 2 - 1, value() * 2 - 1};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  while (true) {
    Vector2 p{value() * 2 - 1, value() * 2 - 1};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

void Random::ScriptInts(IntScript script, void* context) {
  Gen().script = script;
  Gen().script_context = context;
}

}  // namespace engine
