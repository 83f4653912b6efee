#include "puzzle/cycle_reward.h"

#include <charconv>
#include <limits>

#include "engine/core/random.h"

namespace CycleReward {

std::int64_t Total(const Weights& weights) {
  std::int64_t total = 0;
  for (int w : weights) total += w > 0 ? w : 0;
  return total;
}

int KindAt(const Weights& weights, std::int64_t a) {
  std::int64_t upper = 0;
  // The last band (the diamond piece) takes whatever the others leave.
  for (int i = 0; i + 1 < kKindCount; ++i) {
    const int w = weights[static_cast<size_t>(i)];
    upper += w > 0 ? w : 0;
    if (a < upper) return kBandKinds[static_cast<size_t>(i)];
  }
  return DiamondPiece;
}

namespace {

// Uniform in [0, n) for n > 0. Totals that fit an int go through the game's seedable (and
// scriptable) integer draw; larger ones take raw bits with rejection so no band is favoured.
std::int64_t Uniform(std::int64_t n) {
  if (n <= std::numeric_limits<int>::max()) return engine::Random::Range(0, static_cast<int>(n));
  const std::uint64_t un = static_cast<std::uint64_t>(n);
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % un;
  std::uint64_t bits = engine::Random::NextBits();
  while (bits >= limit) bits = engine::Random::NextBits();
  return static_cast<std::int64_t>(bits % un);
}

}  // namespace

int Draw(const Weights& weights) {
  const std::int64_t total = Total(weights);
  if (total <= 0) return DiamondPiece;
  return KindAt(weights, Uniform(total));
}

bool ParseWeights(std::string_view text, Weights& out) {
  Weights read{};
  size_t start = 0;
  for (int i = 0; i < kKindCount; ++i) {
    if (start > text.size()) return false;
    size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) return false;
    read[static_cast<size_t>(i)] = value;
    start = end + 1;
  }
  out = read;
  return true;
}

}  // namespace CycleReward
