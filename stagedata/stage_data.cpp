#include "stagedata/stage_data.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/core/log.h"
#include "foundation/debug_mode.h"
#include "stagedata/generated/stage_tables.h"

namespace {

std::vector<std::string> CopyTable(const char* const* table, size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.emplace_back(table[i] != nullptr ? table[i] : "");
  return out;
}

std::optional<int> ParseField(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> StageData::StageResource =
    CopyTable(StageTables::StageRecords, StageTables::StageRecordCount);
std::vector<std::string> StageData::MapResource =
    CopyTable(StageTables::StageMaps, StageTables::StageMapCount);
std::string StageData::CycleResource = StageTables::CycleMap;

int StageData::StageMax() {
  if (StageInt <= 0 || StageResource.empty()) return 0;
  const int count = static_cast<int>(StageResource.size() - 1) / StageInt;
  if (DebugModeOn()) return count;
  return std::min(count, ReleaseStageMax);
}

bool StageData::StageSet(int stageNum) {
  if (stageNum < 1 || stageNum > StageMax()) {
    engine::LogError("StageData::StageSet: stage " + std::to_string(stageNum) +
                     " is outside 1.." + std::to_string(StageMax()));
    return false;
  }
  const size_t base = static_cast<size_t>(StageInt) * static_cast<size_t>(stageNum - 1);
  // StageInt may have been changed; the record must still hold the nine fields read here.
  if (StageInt < 9 || base + 9 >= StageResource.size() ||
      static_cast<size_t>(stageNum) >= MapResource.size()) {
    engine::LogError("StageData::StageSet: no record or map for stage " + std::to_string(stageNum));
    return false;
  }
  int values[8] = {};
  for (size_t i = 0; i < 8; ++i) {
    const auto v = ParseField(StageResource[base + 1 + i]);
    if (!v) {
      engine::LogError("StageData::StageSet: stage " + std::to_string(stageNum) + " field " +
                       std::to_string(i + 1) + " is not a number: \"" + StageResource[base + 1 + i] +
                       "\"");
      return false;
    }
    values[i] = *v;
  }
  StageNum = values[0];
  DeathMoves = values[1];
  ClearScore = values[2];
  StageType = values[3];
  CharacterType = values[4];
  SkillMax = values[5];
  Star2 = values[6];
  Star3 = values[7];
  Hall = StageResource[base + 9];
  MapGimmick = MapResource[static_cast<size_t>(stageNum)];
  return true;
}

std::optional<int> StageData::RecordStageType(int stageNum) {
  if (stageNum < 1 || StageInt < 4) return std::nullopt;
  const size_t at = static_cast<size_t>(StageInt) * static_cast<size_t>(stageNum - 1) + 4;
  if (at >= StageResource.size()) {
    engine::LogError("StageData: no record for stage " + std::to_string(stageNum));
    return std::nullopt;
  }
  const auto v = ParseField(StageResource[at]);
  if (!v) engine::LogError("StageData: board kind of stage " + std::to_string(stageNum) + " is not a number");
  return v;
}
