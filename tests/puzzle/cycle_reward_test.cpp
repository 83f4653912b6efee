#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "puzzle/cycle_reward.h"
#include "puzzle/game_controller.h"

namespace {

using CycleReward::Weights;

// Replaces the integer draw with one value and records the ranges asked for.
struct ScriptedDraw {
  explicit ScriptedDraw(int value) : value(value) {
    engine::Random::ScriptInts(
        [](void* self, int min, int max) {
          auto* s = static_cast<ScriptedDraw*>(self);
          s->ranges.push_back({min, max});
          return s->value;
        },
        this);
  }
  ~ScriptedDraw() { engine::Random::ScriptInts(nullptr, nullptr); }
  int value;
  std::vector<std::pair<int, int>> ranges;
};

struct BandCase {
  const char* name;
  Weights weights;
  int drawn;          // the value the integer draw gives
  int expectedRange;  // the upper end asked for
  int kind;
};

class RewardBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(RewardBands, DrawnValueFallsInItsKindsBand) {
  const BandCase& c = GetParam();
  ScriptedDraw draw(c.drawn);
  EXPECT_EQ(CycleReward::Draw(c.weights), c.kind);
  ASSERT_EQ(draw.ranges.size(), 1u);
  EXPECT_EQ(draw.ranges[0], std::make_pair(0, c.expectedRange));
}

constexpr Weights kDefault = CycleReward::kDefaultWeights;

INSTANTIATE_TEST_SUITE_P(
    Table, RewardBands,
    ::testing::Values(BandCase{"almighty_first", kDefault, 0, 100, CycleReward::Almighty},
                      BandCase{"almighty_last", kDefault, 1, 100, CycleReward::Almighty},
                      BandCase{"penetration", kDefault, 2, 100, CycleReward::Penetration},
                      BandCase{"penetration_last", kDefault, 3, 100, CycleReward::Penetration},
                      BandCase{"colour_change", kDefault, 4, 100, CycleReward::ColorChange},
                      BandCase{"life_first", kDefault, 5, 100, CycleReward::Life},
                      BandCase{"life_last", kDefault, 11, 100, CycleReward::Life},
                      BandCase{"ticket", kDefault, 12, 100, CycleReward::Ticket},
                      BandCase{"ticket_last", kDefault, 17, 100, CycleReward::Ticket},
                      BandCase{"diamond", kDefault, 18, 100, CycleReward::Diamond},
                      BandCase{"diamond_last", kDefault, 27, 100, CycleReward::Diamond},
                      BandCase{"piece", kDefault, 28, 100, CycleReward::DiamondPiece},
                      BandCase{"piece_last", kDefault, 99, 100, CycleReward::DiamondPiece},
                      // A negative weight counts as none: its band is empty and the range shrinks.
                      BandCase{"negative_almighty", {-5, 3, 0, 0, 0, 0, 0}, 0, 3, CycleReward::Penetration},
                      BandCase{"negative_piece", {0, 0, 0, 1, 0, 0, -100}, 0, 1, CycleReward::Life},
                      BandCase{"only_almighty", {1, 0, 0, 0, 0, 0, 0}, 0, 1, CycleReward::Almighty},
                      BandCase{"only_piece", {0, 0, 0, 0, 0, 0, 9}, 8, 9, CycleReward::DiamondPiece}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewardDraw, NothingWeightedGivesTheDiamondPieceWithoutDrawing) {
  for (const Weights& w : {Weights{0, 0, 0, 0, 0, 0, 0}, Weights{-1, -2, -3, -4, -5, -6, -7},
                           Weights{INT_MIN, 0, 0, 0, 0, 0, 0}}) {
    ScriptedDraw draw(0);
    EXPECT_EQ(CycleReward::Total(w), 0);
    EXPECT_EQ(CycleReward::Draw(w), CycleReward::DiamondPiece);
    EXPECT_TRUE(draw.ranges.empty());
  }
}

TEST(RewardDraw, VeryLargeWeightsSumWithoutWrapping) {
  const Weights big = {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  const std::int64_t total = CycleReward::Total(big);
  EXPECT_EQ(total, 7LL * INT_MAX);
  EXPECT_EQ(CycleReward::KindAt(big, 0), CycleReward::Almighty);
  EXPECT_EQ(CycleReward::KindAt(big, INT_MAX), CycleReward::Penetration);
  EXPECT_EQ(CycleReward::KindAt(big, 5LL * INT_MAX), CycleReward::Diamond);
  EXPECT_EQ(CycleReward::KindAt(big, total - 1), CycleReward::DiamondPiece);
  // Past an int's range the draw still lands on every kind, roughly evenly.
  engine::Random::InitState(7);
  std::vector<int> seen(CycleReward::kKindCount, 0);
  for (int i = 0; i < 7000; ++i) {
    const int k = CycleReward::Draw(big);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, CycleReward::kKindCount);
    ++seen[static_cast<size_t>(k)];
  }
  for (int n : seen) EXPECT_GT(n, 800);
}

TEST(RewardDraw, ControllerDrawsWithItsWeightsAndKeepsTheTotal) {
  GameController::SetRewardWeights({0, 0, 0, 0, 0, 0, 1});
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GameController::GetAllCountRandom(), CycleReward::DiamondPiece);
  EXPECT_EQ(GameController::getAllCount, 1);
  GameController::SetRewardWeights({1, 0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GameController::GetAllCountRandom(), CycleReward::Almighty);
  GameController::SetRewardWeights(CycleReward::kDefaultWeights);
  EXPECT_EQ(GameController::RewardWeights(), CycleReward::kDefaultWeights);
}

struct ParseCase {
  const char* text;
  bool ok;
  Weights weights;
};

TEST(RewardWeights, ServerListReadsSevenIntegersOrNothing) {
  const Weights untouched = {9, 9, 9, 9, 9, 9, 9};
  const ParseCase cases[] = {
      {"2,2,1,7,6,10,72", true, {2, 2, 1, 7, 6, 10, 72}},
      {"1, 0,0 ,0,0,0,0,55,66", true, {1, 0, 0, 0, 0, 0, 0}},
      {"-3,0,0,0,0,0,1", true, {-3, 0, 0, 0, 0, 0, 1}},
      {"1,2,3", false, untouched},
      {"1,2,3,4,5,6,", false, untouched},
      {"1,2,x,4,5,6,7", false, untouched},
      {"1,2,3,4,5,6,99999999999", false, untouched},
      {"", false, untouched},
  };
  for (const ParseCase& c : cases) {
    Weights w = untouched;
    EXPECT_EQ(CycleReward::ParseWeights(c.text, w), c.ok) << c.text;
    EXPECT_EQ(w, c.weights) << c.text;
  }
}

}  // namespace
