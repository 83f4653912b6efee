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

TEST_F(Calibration, MeasuredStagesTradeMovesAndTakeTheirStarsFromThePlays) {
  const auto [a, b] = TwoStagesOfOneWorld();
  ASSERT_GT(a, 0);
  const int movesA = Estimated().parsed[static_cast<size_t>(a)].deathMoves;
  const int movesB = Estimated().parsed[static_cast<size_t>(b)].deathMoves;
  // Stage a turns out the quick one, stage b the long one; stage 75 was measured on an old
  // board and stage 76 the strong player cleared on one seed only.
  std::string text = kHeader;
  for (int seed = 1; seed <= 3; ++seed) {
    text += Line(a, seed, "strong", "clear", 3 + seed, 15000 + 100 * seed, MapOf(a));
    text += Line(a, seed, "weak", "clear", 6 + seed, 15500, MapOf(a));
    text += Line(b, seed, "strong", "clear", 12 + seed, 18000 + 200 * seed, MapOf(b));
    text += Line(b, seed, "weak", "fail", 50, 9000, MapOf(b));
    text += Line(75, seed, "strong", "clear", 4, 19000, "00000000");
    text += Line(76, seed, "strong", seed == 1 ? "clear" : "fail", 4, 19000, MapOf(76));
  }
  const auto t = levelgen::Generate(levelgen::kDefaultSeed, text);
  EXPECT_EQ(t.maps, Estimated().maps) << "measurements never change a board";
  const StageRecord& ra = t.parsed[static_cast<size_t>(a)];
  const StageRecord& rb = t.parsed[static_cast<size_t>(b)];
  EXPECT_EQ(ra.deathMoves, movesB);
  EXPECT_EQ(rb.deathMoves, movesA);
  // Three stars at the strong player's second-best score with the stage's moves.
  const auto secondBest = [](std::vector<int> finals) {
    std::sort(finals.rbegin(), finals.rend());
    return finals[1] / 100 * 100;
  };
  const int m = ra.deathMoves;
  EXPECT_EQ(ra.star3, std::clamp(secondBest({15100 + 500 * (m - 4), 15200 + 500 * (m - 5), 15300 + 500 * (m - 6)}), 10400, 37800));
  const int mb = rb.deathMoves;
  EXPECT_EQ(rb.star3, std::clamp(secondBest({18200 + 500 * (mb - 13), 18400 + 500 * (mb - 14), 18600 + 500 * (mb - 15)}), 10400, 37800));
  EXPECT_LT(ra.star2, ra.star3);
  for (const int n : {75, 76}) {
    EXPECT_EQ(t.parsed[static_cast<size_t>(n)].deathMoves, Estimated().parsed[static_cast<size_t>(n)].deathMoves) << n;
    EXPECT_EQ(t.parsed[static_cast<size_t>(n)].star3, Estimated().parsed[static_cast<size_t>(n)].star3) << n;
  }
  EXPECT_TRUE(StageValidator::ValidateTables(t.records, t.maps, t.cycle).empty());
}

}  // namespace

#endif  // PURRVALE_HAVE_LEVELGEN
