// The level generator sets moves and star scores from the automatic player's measurements:
// which lines count, how measured stages trade their moves, and where the stars go.
#ifdef PURRVALE_HAVE_LEVELGEN

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "stagedata/map_string.h"
#include "tools/levelgen/level_generator.h"

namespace {

const char* const kHeader =
    "stage\tseed\tplayer\toutcome\tmoves_used\tmoves_given\tscore\tboard_score\tstars\tframes\tmap\tproblem\n";

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

std::string Line(int stage, int seed, const char* player, const char* outcome, int used, int board,
                 const std::string& map) {
  return std::to_string(stage) + "\t" + std::to_string(seed) + "\t" + player + "\t" + outcome + "\t" +
         std::to_string(used) + "\t50\t0\t" + std::to_string(board) + "\t0\t1000\t" + map + "\t\n";
}

class Calibration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { estimated_ = new levelgen::GeneratedTables(levelgen::Generate(levelgen::kDefaultSeed, "")); }
  static void TearDownTestSuite() {
    delete estimated_;
    estimated_ = nullptr;
  }
  static const levelgen::GeneratedTables& Estimated() { return *estimated_; }
  static std::string MapOf(int stage) { return Hex(MapString::Fingerprint(Estimated().maps[static_cast<size_t>(stage)])); }
  // Two normal boards of one world without fixed records, the first with more moves.
  static std::pair<int, int> TwoStagesOfOneWorld() {
    const auto& t = Estimated();
    for (int a = 20; a <= 70; ++a) {
      for (int b = a + 1; b <= 70; ++b) {
        const auto& pa = t.plans[static_cast<size_t>(a)];
        const auto& pb = t.plans[static_cast<size_t>(b)];
        if (pa.rotating || pb.rotating || pa.world != pb.world || StageValidator::FixedRecord(a) ||
            StageValidator::FixedRecord(b)) {
          continue;
        }
        if (t.parsed[static_cast<size_t>(a)].deathMoves > t.parsed[static_cast<size_t>(b)].deathMoves + 4) return {a, b};
      }
    }
    return {0, 0};
  }

 private:
  static levelgen::GeneratedTables* estimated_;
};

levelgen::GeneratedTables* Calibration::estimated_ = nullptr;

TEST_F(Calibration, OnlyLinesOfTheBoardAsItStandsAreRead) {
  const std::string map = MapOf(30);
  const std::string text = std::string(kHeader) + Line(30, 1, "strong", "clear", 9, 20000, map) +
                           Line(30, 2, "strong", "fail", 50, 9000, map) + Line(30, 3, "strong", "clear", 11, 21000, map) +
                           Line(30, 1, "weak", "clear", 20, 19000, map) + Line(30, 2, "weak", "freeze", 3, 0, map) +
                           Line(31, 1, "strong", "clear", 9, 20000, "00000000") +  // measured on another board
                           Line(30, 1, "greedy", "clear", 9, 20000, map) + "30\tbroken line\n";
  const auto m = levelgen::ReadMeasures(text, Estimated().maps);
  ASSERT_EQ(m.size(), Estimated().maps.size());
  EXPECT_EQ(m[30].strongPlays, 3);
  EXPECT_EQ(m[30].strongUsed, (std::vector<int>{9, 11}));
  EXPECT_EQ(m[30].strongBoard, (std::vector<int>{20000, 21000}));
  EXPECT_EQ(m[30].weakPlays, 2);
  EXPECT_EQ(m[30].weakUsed, (std::vector<int>{20}));
  EXPECT_TRUE(m[30].Judged()) << "cleared on two seeds of three";
  EXPECT_EQ(m[31].strongPlays, 0);
  EXPECT_FALSE(m[31].Judged());
  // Without the header nothing is read.
  EXPECT_EQ(levelgen::ReadMeasures(Line(30, 1, "strong", "clear", 9, 20000, map), Estimated().maps)[30].strongPlays, 0);
}

std::vector<int> SortedMoves(const levelgen::GeneratedTables& t) {
  std::vector<int> m;
  for (size_t n = 1; n < t.parsed.size(); ++n) m.push_back(t.parsed[n].deathMoves);
  std::sort(m.begin(), m.end());
  return m;
}

TEST_F(Calibration, MeasuredStagesTradeMovesAndTakeTheirStarsFromThePlays) {
  const auto [a, b] = TwoStagesOfOneWorld();
  ASSERT_GT(a, 0);
  // Stage a turns out the quick one, stage b the long one (more than the moves it was
  // estimated at); stage 75 was measured on an old board and stage 76 the strong player
  // cleared on one seed only.
  std::string text = kHeader;
  const int bNeeds = std::min(Estimated().parsed[static_cast<size_t>(b)].deathMoves + 3, 40);
  for (int seed = 1; seed <= 3; ++seed) {
    text += Line(a, seed, "strong", "clear", 3 + seed, 15000 + 100 * seed, MapOf(a));
    text += Line(a, seed, "weak", "clear", 6 + seed, 15500, MapOf(a));
    text += Line(b, seed, "strong", "clear", bNeeds - 2 + seed, 18000 + 200 * seed, MapOf(b));
    text += Line(b, seed, "weak", "fail", 50, 9000, MapOf(b));
    text += Line(75, seed, "strong", "clear", 4, 19000, "00000000");
    text += Line(76, seed, "strong", seed == 1 ? "clear" : "fail", 4, 19000, MapOf(76));
  }
  const auto t = levelgen::Generate(levelgen::kDefaultSeed, text);
  EXPECT_EQ(t.maps, Estimated().maps) << "measurements never change a board";
  EXPECT_EQ(SortedMoves(t), SortedMoves(Estimated())) << "stages trade moves; the table's counts stay";
  const StageRecord& ra = t.parsed[static_cast<size_t>(a)];
  const StageRecord& rb = t.parsed[static_cast<size_t>(b)];
  // The long one gets what the strong player needs on most seeds, with a margin.
  EXPECT_GE(rb.deathMoves, bNeeds + bNeeds / 10 + 1);
  EXPECT_LT(ra.deathMoves, rb.deathMoves);
  // Three stars at the strong player's second-best score with the stage's moves.
  const auto secondBest = [](std::vector<int> finals) {
    std::sort(finals.rbegin(), finals.rend());
    return finals[1] / 100 * 100;
  };
  const int m = ra.deathMoves;
  EXPECT_EQ(ra.star3, std::clamp(secondBest({15100 + 500 * (m - 4), 15200 + 500 * (m - 5), 15300 + 500 * (m - 6)}), 10400, 37800));
  const int mb = rb.deathMoves;
  const int u = bNeeds - 2;
  EXPECT_EQ(rb.star3, std::clamp(secondBest({18200 + 500 * (mb - u - 1), 18400 + 500 * (mb - u - 2), 18600 + 500 * (mb - u - 3)}),
                                 10400, 37800));
  EXPECT_LT(ra.star2, ra.star3);
  // The unmeasured stages' stars still come from the estimate of their moves.
  for (const int n : {75, 76}) {
    if (t.parsed[static_cast<size_t>(n)].deathMoves == Estimated().parsed[static_cast<size_t>(n)].deathMoves) {
      EXPECT_EQ(t.parsed[static_cast<size_t>(n)].star3, Estimated().parsed[static_cast<size_t>(n)].star3) << n;
    }
  }
  EXPECT_TRUE(StageValidator::ValidateTables(t.records, t.maps, t.cycle).empty());
}

// Two boards measured alike, one early in the first world and one late: the early one gets
// the moves for the weak player to clear it on most seeds, the late one on few, and both
// what the strong player needs. A third late board that the strong player needs longer on
// gets its need whatever the weak player's share.
TEST_F(Calibration, TheWeakPlayersShareFallsThroughTheWorld) {
  const auto& e = Estimated();
  const auto free = [&](int n) { return !e.plans[static_cast<size_t>(n)].rotating && !StageValidator::FixedRecord(n); };
  int early = 12, late = 79;
  while (!free(early)) ++early;
  while (!free(late)) --late;
  int slow = late - 1;
  while (!free(slow)) --slow;
  ASSERT_LT(e.plans[static_cast<size_t>(early)].progress, 0.25);
  ASSERT_GT(e.plans[static_cast<size_t>(late)].progress, 0.9);
  std::string text = kHeader;
  for (const int n : {early, late}) {
    for (int seed = 1; seed <= 3; ++seed) {
      text += Line(n, seed, "strong", "clear", 10, 16000, MapOf(n));
      text += Line(n, seed, "weak", "clear", 15 + 5 * seed, 15000, MapOf(n));
    }
  }
  for (int seed = 1; seed <= 3; ++seed) {
    text += Line(slow, seed, "strong", "clear", 28 + seed, 16000, MapOf(slow));
    text += Line(slow, seed, "weak", "clear", 15 + 5 * seed, 15000, MapOf(slow));
  }
  const auto t = levelgen::Generate(levelgen::kDefaultSeed, text);
  EXPECT_GE(t.parsed[static_cast<size_t>(slow)].deathMoves, 34) << "30 on most seeds and a margin";
  const int me = t.parsed[static_cast<size_t>(early)].deathMoves;
  const int ml = t.parsed[static_cast<size_t>(late)].deathMoves;
  EXPECT_GE(me, 25) << "the weak player clears the early board on two seeds or more";
  EXPECT_LT(ml, 25) << "and the late one on one seed at most";
  EXPECT_GE(ml, 12) << "the strong player's need and its margin";
  EXPECT_TRUE(StageValidator::ValidateTables(t.records, t.maps, t.cycle).empty());
}

}  // namespace

#endif  // PURRVALE_HAVE_LEVELGEN
