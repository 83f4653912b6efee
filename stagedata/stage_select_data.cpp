#include "stagedata/stage_select_data.h"

#include <algorithm>

#include "foundation/save_data.h"
#include "stagedata/generated/world_tables.h"
#include "stagedata/world_layout.h"

namespace {

std::vector<std::vector<std::string>> Worlds(const char* const* texts) {
  std::vector<std::vector<std::string>> worlds;
  for (size_t w = 0; w < WorldTables::WorldCount; ++w) worlds.push_back(WorldLayout::SplitLines(texts[w]));
  return worlds;
}

}  // namespace

// The same layouts as the shipped assets: every stage of the table has its world from the
// first frame of a run, before (or without) the world assets being read.
std::vector<std::vector<std::string>> StageSelectData::BuiltInStageData() { return Worlds(WorldTables::WorldData); }

std::vector<std::vector<std::string>> StageSelectData::BuiltInOpenStageData() { return Worlds(WorldTables::DecoData); }

std::vector<std::vector<std::string>> StageSelectData::stageData = StageSelectData::BuiltInStageData();
std::vector<std::vector<std::string>> StageSelectData::openStageData = StageSelectData::BuiltInOpenStageData();

const std::vector<int>& StageSelectData::OrderIdMaxArrey() {
  if (!orderIdMaxArrey) {
    std::vector<int> counts;
    for (const auto& world : stageData) counts.push_back(WorldLayout::StageCount(world));
    orderIdMaxArrey = std::move(counts);
  }
  return *orderIdMaxArrey;
}

int StageSelectData::TotleOrderIdMax(int worldNum) {
  const auto& counts = OrderIdMaxArrey();
  int total = 0;
  for (int w = 0; w < worldNum && w < static_cast<int>(counts.size()); ++w) total += counts[static_cast<size_t>(w)];
  return total;
}

int StageSelectData::StageClearRate(int worldNum) {
  const auto& counts = OrderIdMaxArrey();
  if (worldNum < 0 || worldNum >= static_cast<int>(counts.size())) return 0;
  const int first = TotleOrderIdMax(worldNum);
  const int n = counts[static_cast<size_t>(worldNum)];
  if (n <= 0) return 0;
  int stars = 0;
  for (int k = 1; k <= n; ++k) stars += SaveData::StarLoad(first + k);
  // Divide first, then scale, in single precision: the rate the world map has always shown.
  const float rate = static_cast<float>(stars) / static_cast<float>(3 * n) * 100.0f;
  return std::min(static_cast<int>(rate), 100);
}

int StageSelectData::GetWorldNum(int stageNum) {
  const auto& counts = OrderIdMaxArrey();
  int total = 0;
  for (size_t w = 0; w < counts.size(); ++w) {
    total += counts[w];
    if (total >= stageNum) return static_cast<int>(w) + 1;
  }
  return 0;
}
