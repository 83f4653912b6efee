#include "stagedata/stage_select_data.h"

#include <algorithm>
#include <iterator>

#include "foundation/save_data.h"
#include "stagedata/world_layout.h"

namespace {

std::vector<std::string> BlockLines(int from, int to, const char* tail) {
  std::vector<std::string> lines;
  for (int k = from; k <= to; ++k) lines.push_back(std::to_string(k) + tail);
  return lines;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

std::vector<std::string> MeadowBlocks() {
  std::vector<std::string> lines = {"1_2,1,1,0"};
  Append(lines, BlockLines(2, 46, ",1,1,0"));
  Append(lines, BlockLines(47, 80, ",1,2,0"));
  lines.push_back("81,1,1,0");
  return lines;
}

}  // namespace

std::vector<std::vector<std::string>> StageSelectData::BuiltInStageData() {
  std::vector<std::string> forest = {"9,9,怪しい森,0"};
  Append(forest, BlockLines(1, 7, ",1,1,0"));
  forest.push_back("0,1,1,0");
  Append(forest, BlockLines(8, 80, ",1,1,0"));
  std::vector<std::string> meadow = {"9,9,爽やかな草原,1"};
  Append(meadow, MeadowBlocks());
  std::vector<std::string> third = {"14,14,爽やかな草原,1"};
  Append(third, MeadowBlocks());
  return {forest, meadow, third};
}

std::vector<std::vector<std::string>> StageSelectData::BuiltInOpenStageData() {
  static const int ones[][2] = {{5, 6},    {13, 21},  {24, 32},  {35, 41},  {43, 43},  {47, 53},
                                {56, 64},  {68, 77},  {80, 88},  {90, 91},  {94, 98},  {101, 101},
                                {104, 109}, {116, 117}, {126, 126}};
  std::vector<std::string> first;
  for (int k = 1; k <= 132; ++k) {
    const bool on = std::any_of(std::begin(ones), std::end(ones), [k](const int* r) { return k >= r[0] && k <= r[1]; });
    first.emplace_back(on ? "1" : "0");
  }
  std::vector<std::string> second;
  for (int k = 1; k <= 81; ++k) second.push_back(k == 70 ? "57,58,59,68,69,70,79,80,81" : std::to_string(k));
  return {first, second, second};
}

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
