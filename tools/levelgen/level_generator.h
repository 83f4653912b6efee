#pragma once
// Writes the built-in stage table: 270 records and maps, and the cycle board, from a
// fixed seed. Everything is derived from the seed with our own random mapping, so the
// output is the same on every machine and compiler.

#include <cstdint>
#include <string>
#include <vector>

#include "stagedata/stage_validator.h"

namespace levelgen {

inline constexpr std::uint64_t kDefaultSeed = 0x5075727276616c65ULL;  // "Purrvale"

// A small deterministic generator (splitmix64); the standard distributions are not
// portable between library implementations, so ranges are mapped here.
class Rng final {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [lo, hi] (inclusive); lo when hi < lo.
  int Range(int lo, int hi);
  double Unit();
  bool Chance(double p) { return Unit() < p; }

 private:
  std::uint64_t state_;
};

// What the planner decided for one stage before its map was drawn.
struct StagePlan {
  int stage = 0;
  int world = 0;        // 0..2, kWorldStageCounts stages each
  double progress = 0;  // 0 at the first stage of its world, 1 at the last
  bool rotating = false;
  int targetKind = 0;   // MapString::Target*
  int targetCount = 1;
  int rows = 21;
  int colours = 4;
  std::vector<char> gimmicks;  // token groups featured on this stage
  int shape = 0;
  int pattern = 0;
  // How many times the board was drawn again because the strong automatic player could not
  // clear it: each redraw takes another draw and asks less of the player.
  int redraw = 0;
};

struct GeneratedTables {
  std::vector<std::string> records;
  std::vector<std::string> maps;
  std::string cycle;
  std::vector<StagePlan> plans;    // index = stage
  std::vector<MapStats> stats;     // index = stage
  std::vector<StageRecord> parsed; // index = stage
};

// The automatic player's measurements the moves and star scores are set from: the lines of
// `autoplay --sweep --wide`, checked in beside the generator so it stays deterministic
// without playing. A stage whose map has changed since it was measured keeps estimates.
inline constexpr const char* kPlaytestFile = "tools/levelgen/playtest_results.tsv";
// The checked-in measurements of the source tree (empty when the file is missing).
std::string CheckedInPlaytest();

GeneratedTables Generate(std::uint64_t seed = kDefaultSeed);
GeneratedTables Generate(std::uint64_t seed, const std::string& playtest);

// What the strong and the weak player did on one board with a wide move budget.
struct StageMeasure {
  std::vector<int> strongUsed, strongBoard;  // per cleared play: moves used, score before the finish
  std::vector<int> weakUsed, weakBoard;
  int strongPlays = 0, weakPlays = 0;
  // The strong player cleared it on most seeds: the stage can be set from its plays.
  bool Judged() const { return strongPlays > 0 && 2 * static_cast<int>(strongUsed.size()) > strongPlays; }
  // The moves within which the strong player cleared on most of its seeds (judged only).
  int StrongNeed() const;
};
// The measurements of the lines whose map fingerprint matches `maps` (index = stage).
std::vector<StageMeasure> ReadMeasures(const std::string& playtest, const std::vector<std::string>& maps);

// The C++ source of the tables (stagedata/generated/stage_tables.cpp).
std::string TableSource(const GeneratedTables& tables);

// A picture of a map for eyeballing: one text line per row, odd rows indented.
std::string DrawMap(const std::string& map);

}  // namespace levelgen
