#include "stagedata/csv_to_stage_data.h"

#include <string>

#include "engine/assets/text_assets.h"
#include "engine/core/log.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_data.h"
#include "stagedata/world_layout.h"

int CSVToStageData::LoadWorlds() {
  const auto builtInWorlds = StageSelectData::BuiltInStageData();
  const auto builtInDeco = StageSelectData::BuiltInOpenStageData();
  auto& worlds = StageSelectData::stageData;
  auto& decos = StageSelectData::openStageData;
  if (decos.size() < worlds.size()) decos.resize(worlds.size());
  int stagesBefore = 0;
  int repairs = 0;
  for (size_t i = 0; i < worlds.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string worldName = "CSV/WorldData" + n;
    const std::string decoName = "CSV/DecoData" + n;
    const auto worldText = engine::Assets::LoadText(worldName);
    const auto decoText = engine::Assets::LoadText(decoName);
    const int room = std::max(0, StageData::StageMax() - stagesBefore);

    std::optional<WorldLayout::Checked> checked;
    if (worldText) {
      checked = WorldLayout::Check(worldName, WorldLayout::SplitLines(*worldText),
                                   decoText ? WorldLayout::SplitLines(*decoText) : std::vector<std::string>{}, room);
      if (!decoText) ++repairs;
    }
    if (!checked) {
      // Without a readable layout the world keeps its built-in blocks rather than losing
      // its header, which every reader of the world needs.
      engine::LogError(worldName + ": using the built-in world " + n);
      ++repairs;
      const auto fallbackWorld = i < builtInWorlds.size() ? builtInWorlds[i] : std::vector<std::string>{"1,1,,,1", "0,1,0,0"};
      const auto fallbackDeco = i < builtInDeco.size() ? builtInDeco[i] : std::vector<std::string>{};
      checked = WorldLayout::Check(worldName, fallbackWorld, fallbackDeco, room);
    }
    if (!checked) continue;  // cannot happen with the built-in tables
    repairs += checked->repairs;
    stagesBefore += checked->stageCount;
    worlds[i] = std::move(checked->world);
    decos[i] = std::move(checked->deco);
  }
  return repairs;
}
