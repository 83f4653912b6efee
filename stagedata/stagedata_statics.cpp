// The stage data's statics back to their start values (GameStatics::ResetAll).

#include "foundation/game_statics.h"
#include "stagedata/generated/stage_tables.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_cat_serif_data.h"
#include "stagedata/stage_select_data.h"

namespace {

std::vector<std::string> Table(const char* const* table, std::size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.emplace_back(table[i] != nullptr ? table[i] : "");
  return out;
}

[[maybe_unused]] const bool kRegistered = GameStatics::Register("stagedata", [] {
  StageData::StageVersion = 12;
  StageData::ReleaseStageMax = 270;
  StageData::StageInt = 9;
  StageData::StageNum = 1;
  StageData::DeathMoves = 99999;
  StageData::ClearScore = 99999;
  StageData::CharacterType = 99999;
  StageData::StageType = 0;
  StageData::SkillMax = 0;
  StageData::Star2 = 0;
  StageData::Star3 = 0;
  StageData::Hall = "0,0,0,0,0,0";
  StageData::MapGimmick.reset();
  StageData::StageResource = Table(StageTables::StageRecords, StageTables::StageRecordCount);
  StageData::MapResource = Table(StageTables::StageMaps, StageTables::StageMapCount);
  StageData::CycleResource = StageTables::CycleMap;
  StageSelectData::stageData = StageSelectData::BuiltInStageData();
  StageSelectData::openStageData = StageSelectData::BuiltInOpenStageData();
  // Parsed again from the built-in lines at the next read.
  StageSelectCatSerifData::data.clear();
});

}  // namespace
