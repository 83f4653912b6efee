#pragma once
// The world tables: the layout lines and decoration lines of every world, starting from
// built-in copies that CSVToStageData replaces from the world assets, and the numbering
// queries that tie world-relative stage numbers to global ones.

#include <optional>
#include <string>
#include <vector>

class StageSelectData {
 public:
  StageSelectData() = default;

  static constexpr int releaseWorldNum = 3;

  // World index 0..2 -> its lines (header first, then one line per block).
  static std::vector<std::vector<std::string>> stageData;
  // World index 0..2 -> one decoration line per block.
  static std::vector<std::vector<std::string>> openStageData;

  // The tables as they stand before any loader has run.
  static std::vector<std::vector<std::string>> BuiltInStageData();
  static std::vector<std::vector<std::string>> BuiltInOpenStageData();

  // Stage count of every world, worked out on this instance's first query.
  const std::vector<int>& OrderIdMaxArrey();
  // Stages in the worlds before worldNum (0 for worldNum <= 0).
  int TotleOrderIdMax(int worldNum);
  // Percent (0..100) of the world's possible stars earned; 0 outside the worlds.
  int StageClearRate(int worldNum);
  // The world (from 1) holding global stage stageNum; 0 past the last world.
  int GetWorldNum(int stageNum);

  std::optional<std::vector<int>> orderIdMaxArrey;
};
