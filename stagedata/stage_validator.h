#pragma once
// Checks a stage table and its maps against the rules the play scene, the stage sheet
// and the world map rely on: record form, column ranges and distributions, map
// geometry, one target kind per map, covered slots, which tokens may appear where and
// from which stage on, and the fixed records and maps. Used by the level generator
// (it refuses to write tables that fail) and by the tests over the shipped tables.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numbers of one map that the table-wide checks and the generator need.
struct MapStats {
  int rows = 0;
  // Cells that are not "0" (the centre "a" included).
  int nonEmpty = 0;
  // MapString::Target* of the map's targets; -1 without targets, -2 when mixed.
  int targetKind = -1;
  int targetCount = 0;
  // Odd rows written with a full even row's worth of cells.
  int longOddRows = 0;
  // Token groups used (the first character, "@" and the plain colours by themselves).
  std::map<char, int> groups;
};

struct StageRecord {
  int stage = 0;
  int deathMoves = 0;
  int clearScore = 0;
  int stageType = 0;
  int characterType = 0;
  int skillMax = 0;
  int star2 = 0;
  int star3 = 0;
};

class StageValidator final {
 public:
  static constexpr int StageCount = 270;

  // The 63 rotating-board stages, ascending.
  static const std::vector<int>& RotatingStages();
  static bool IsRotating(int stage);
  // Records whose every value is fixed (fields 2 to 8; field 9 is "0" everywhere).
  static const std::vector<StageRecord>& FixedRecords();
  static std::optional<StageRecord> FixedRecord(int stage);
  // Maps given verbatim (stages 1, 4 and 132) and the cycle board.
  static std::optional<std::string> FixedMap(int stage);
  static const std::string& FixedCycleMap();
  // The first stage at which a token group may appear (the group is the token's first
  // character); 0 for a group that no stage map may hold.
  static int FirstStageOf(char group);
  // The stages whose map holds one odd row written with 11 cells.
  static const std::vector<int>& LongOddRowStages();

  // Checks one map for a board kind; fills stats when given. Errors name the stage.
  static std::vector<std::string> ValidateMap(int stage, std::string_view map, int stageType,
                                              MapStats* stats = nullptr);
  // Parses and checks the record form of stage n (fields 1 to 9).
  static std::optional<StageRecord> ParseRecord(const std::vector<std::string>& records, int stage,
                                                std::vector<std::string>& errors);
  // Every check over a whole table; empty when the table is sound.
  static std::vector<std::string> ValidateTables(const std::vector<std::string>& records,
                                                 const std::vector<std::string>& maps,
                                                 const std::string& cycle);
  // The same over StageData's current tables.
  static std::vector<std::string> ValidateBuiltIn();

  // The most a clear can score: every cell and the one shot 100 each, every other move
  // left 500 as a finish bubble. Three stars above it could never be earned. (The
  // thresholds come from played scores, so a tighter guess at what a clear scores would
  // refuse stages that were played to it.)
  static int ReachableScore(int nonEmpty, int moves) { return 100 * (nonEmpty + 1) + 500 * (moves - 1); }
};
