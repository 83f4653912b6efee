#pragma once
// The cycle mode's rewards: the kinds a pot grows, the weighted draw that picks one, and
// the order the result screen lists them in.

#include <array>
#include <cstdint>
#include <string_view>

namespace CycleReward {

// `CycleRewardKind` values; -1 is a pot that has no kind drawn yet.
enum Kind : int {
  Penetration = 0,
  ColorChange = 1,
  Almighty = 2,
  Life = 3,
  Ticket = 4,
  Diamond = 5,
  DiamondPiece = 6,
};
constexpr int kNone = -1;
constexpr int kKindCount = 7;

// The kinds in the order their weights are laid out as bands, which is also the order the
// result screen lists them in.
inline constexpr std::array<int, kKindCount> kBandKinds = {Almighty, Penetration, ColorChange, Life, Ticket, Diamond,
                                                     DiamondPiece};
inline constexpr std::array<int, kKindCount> kDisplayKinds = kBandKinds;

// Weights in band order.
using Weights = std::array<int, kKindCount>;
constexpr Weights kDefaultWeights = {2, 2, 1, 7, 6, 10, 72};

// The sum of the weights, each counted as 0 when below 0. 64 bits: seven large settings
// must not wrap into a small or negative range.
std::int64_t Total(const Weights& weights);

// The kind whose band holds `a`, a value in [0, Total). Values past the bands (and every
// value when nothing has weight) give the diamond piece.
int KindAt(const Weights& weights, std::int64_t a);

// One uniform draw over the bands. A total of 0 gives the diamond piece without drawing.
int Draw(const Weights& weights);

// Reads the server's weight list ("2,2,1,7,6,10,72", band order; parts past the seventh
// are ignored). False, with `out` untouched, unless the first seven parts are integers.
bool ParseWeights(std::string_view text, Weights& out);

}  // namespace CycleReward
