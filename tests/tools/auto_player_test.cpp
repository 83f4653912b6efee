// The automatic player on the real play scene: fixed stages played to their clear, the
// same play again from the same seed, and the sweep's lines read back.
#include <gtest/gtest.h>

#include <string>

#include "stagedata/stage_data.h"
#include "tools/autoplay/auto_player.h"

namespace {

using autoplay::Outcome;
using autoplay::PlayOptions;
using autoplay::PlayResult;
using autoplay::Strength;

PlayResult PlayStrong(int stage, std::uint64_t seed = 1) {
  PlayOptions o;
  o.stage = stage;
  o.seed = seed;
  o.strength = Strength::Strong;
  return autoplay::Play(o);
}

class StrongPlayer : public ::testing::TestWithParam<int> {};

// Colour-target stages, a drop-target stage, a rotating board and a growth-target stage
// (cleared only by aiming the target's colour at its ring): played out to the clear result,
// with the finish bubbles paying for every move left.
TEST_P(StrongPlayer, ClearsTheStageWithinItsMoves) {
  const int stage = GetParam();
  const PlayResult r = PlayStrong(stage);
  ASSERT_EQ(r.outcome, Outcome::Clear) << autoplay::FormatLine(r);
  StageData::StageSet(stage);
  EXPECT_EQ(r.movesGiven, StageData::DeathMoves);
  EXPECT_GE(r.movesUsed, 1);
  EXPECT_LE(r.movesUsed, r.movesGiven);
  EXPECT_EQ(r.score, r.boardScore + 500 * (r.movesGiven - r.movesUsed));
  EXPECT_EQ(r.stars, r.score >= StageData::Star3 ? 3 : (r.score >= StageData::Star2 ? 2 : 1));
  EXPECT_TRUE(r.problem.empty()) << r.problem;
}

INSTANTIATE_TEST_SUITE_P(FixedStages, StrongPlayer, ::testing::Values(1, 4, 11, 16, 48, 130));

// Stage 130's record asks 37,800 for three stars; its board is drawn so a clear earns them.
TEST(AutoPlayer, Stage130EarnsItsThreeStars) {
  const PlayResult r = PlayStrong(130, 2);
  ASSERT_EQ(r.outcome, Outcome::Clear) << autoplay::FormatLine(r);
  EXPECT_GE(r.score, 37800);
  EXPECT_EQ(r.stars, 3);
}

// Stage 206's record asks 6,500 for three stars with its 7 moves; its board is drawn big
// enough for a quick clear to earn them.
TEST(AutoPlayer, Stage206EarnsItsThreeStars) {
  const PlayResult r = PlayStrong(206, 3);
  ASSERT_EQ(r.outcome, Outcome::Clear) << autoplay::FormatLine(r);
  EXPECT_GE(r.score, 6500);
  EXPECT_EQ(r.stars, 3);
}

TEST(AutoPlayer, ASeedGivesTheSamePlayAndAnotherSeedItsOwnDeal) {
  PlayOptions o;
  o.stage = 2;
  o.seed = 7;
  o.strength = Strength::Weak;
  const PlayResult a = autoplay::Play(o), b = autoplay::Play(o);
  EXPECT_EQ(autoplay::FormatLine(a), autoplay::FormatLine(b));
  bool differs = false;
  for (std::uint64_t seed = 1; seed <= 3 && !differs; ++seed) {
    o.seed = seed;
    differs = autoplay::FormatLine(autoplay::Play(o)) != autoplay::FormatLine(a);
  }
  EXPECT_TRUE(differs) << "the seed reaches neither the deal nor the weak player's picks";
}

TEST(AutoPlayer, AWideBudgetStopsAtTheClearDropAndLeavesTheTableAsItWas) {
  StageData::StageSet(48);
  const int given = StageData::DeathMoves;
  PlayOptions o;
  o.stage = 48;
  o.movesGiven = 90;
  o.stopAtClearDrop = true;
  const PlayResult r = autoplay::Play(o);
  ASSERT_EQ(r.outcome, Outcome::Clear) << autoplay::FormatLine(r);
  EXPECT_EQ(r.movesGiven, 90);
  EXPECT_EQ(r.stars, 0) << "no clear result was waited for";
  EXPECT_EQ(r.score, r.boardScore + 500 * (90 - r.movesUsed));
  StageData::StageSet(48);
  EXPECT_EQ(StageData::DeathMoves, given);
}

// Plays as the sweep's --wide plays them: 50 moves, stopped at the clear drop, so the stage
// table's own moves and thresholds (set by the level generator) do not enter the lines.
PlayOptions Wide(int stage, std::uint64_t seed, Strength strength) {
  PlayOptions o;
  o.stage = stage;
  o.seed = seed;
  o.strength = strength;
  o.movesGiven = 50;
  o.stopAtClearDrop = true;
  return o;
}

// Lines as the player made them while it stepped a frame for every aim it looked at, on
// stages whose maps are given rather than generated. A play
// that no longer matches has changed what the player decides or what the game does: when
// the game's rules changed on purpose, take the new lines from plays with frameEveryAim.
TEST(AutoPlayer, PlaysTheLinesItPlayedBefore) {
  const struct {
    int stage;
    std::uint64_t seed;
    Strength strength;
    const char* line;
  } cases[] = {
      {11, 2, Strength::Strong, "11\t2\tstrong\tclear\t7\t50\t33300\t11800\t0\t865\tdd74447e\t"},
      {48, 1, Strength::Weak, "48\t1\tweak\tclear\t39\t50\t22200\t16700\t0\t3470\t68de4bce\t"},
      {130, 1, Strength::Strong, "130\t1\tstrong\tclear\t25\t50\t46500\t34000\t0\t2786\tb1c34501\t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(autoplay::FormatLine(autoplay::Play(Wide(c.stage, c.seed, c.strength))), c.line);
  }
}

// Looking at a still board's aims without frames decides every shot as stepping a frame for
// each aim does, and keeps the frames (and the colours dealt after them) in step.
TEST(AutoPlayer, AimsLookedAtWithoutFramesPlayAsAimsWithFrames) {
  const struct {
    int stage;
    std::uint64_t seed;
    Strength strength;
  } cases[] = {{11, 1, Strength::Weak}, {48, 2, Strength::Strong}, {91, 2, Strength::Weak}};
  for (const auto& c : cases) {
    PlayOptions o = Wide(c.stage, c.seed, c.strength);
    const std::string fast = autoplay::FormatLine(autoplay::Play(o));
    o.frameEveryAim = true;
    EXPECT_EQ(fast, autoplay::FormatLine(autoplay::Play(o)));
  }
}

TEST(SweepLine, ReadsBackWhatItWrote) {
  PlayResult r;
  r.stage = 130;
  r.seed = 3;
  r.strength = Strength::Weak;
  r.outcome = Outcome::Freeze;
  r.movesUsed = 12;
  r.movesGiven = 41;
  r.score = 1200;
  r.boardScore = 1200;
  r.frames = 98765;
  r.map = 0x0badf00d;
  r.problem = "no landing\twithin 600 frames";
  const auto back = autoplay::ParseLine(autoplay::FormatLine(r));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(autoplay::FormatLine(*back), autoplay::FormatLine(r));
  EXPECT_EQ(back->problem, "no landing within 600 frames");
  EXPECT_EQ(back->strength, Strength::Weak);
  EXPECT_EQ(back->outcome, Outcome::Freeze);
  EXPECT_EQ(back->map, 0x0badf00du);
}

TEST(SweepLine, RefusesMalformedLines) {
  for (const std::string& line : {
           std::string(""),
           autoplay::HeaderLine(),
           std::string("1\t1\tstrong\tclear\t5\t20\t17500"),
           std::string("1\t1\tstrong\tclear\t5\t20\t17500\t10000\t3\t1049"),
           std::string("1\t1\tgreedy\tclear\t5\t20\t17500\t10000\t3\t1049\t0badf00d\t"),
           std::string("1\t1\tstrong\twon\t5\t20\t17500\t10000\t3\t1049\t0badf00d\t"),
           std::string("1\t1\tstrong\tclear\tfive\t20\t17500\t10000\t3\t1049\t0badf00d\t"),
           std::string("1\t1\tstrong\tclear\t5x\t20\t17500\t10000\t3\t1049\t0badf00d\t"),
           std::string("1\t1\tstrong\tclear\t5\t20\t17500\t10000\t3\t1049\tbadf00d\t"),
           std::string("1\t1\tstrong\tclear\t5\t20\t17500\t10000\t3\t1049\t0badf00g\t"),
       }) {
    EXPECT_FALSE(autoplay::ParseLine(line).has_value()) << line;
  }
}

}  // namespace
