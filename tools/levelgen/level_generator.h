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
};

struct GeneratedTables {
  std::vector<std::string> records;
  std::vector<std::string> maps;
  std::string cycle;
  std::vector<StagePlan> plans;    // index = stage
  std::vector<MapStats> stats;     // index = stage
  std::vector<StageRecord> parsed; // index = stage
};

GeneratedTables Generate(std::uint64_t seed = kDefaultSeed);

// The C++ source of the tables (stagedata/generated/stage_tables.cpp).
std::string TableSource(const GeneratedTables& tables);

// A picture of a map for eyeballing: one text line per row, odd rows indented.
std::string DrawMap(const std::string& map);

}  // namespace levelgen
