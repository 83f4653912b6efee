#pragma once
// Replaces the built-in world tables with the world layout and decoration assets
// ("CSV/WorldData1".., "CSV/DecoData1"..) when its scene object wakes.

#include "engine/core/component.h"

class CSVToStageData final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(CSVToStageData)

  void Awake() override { LoadWorlds(); }

  // Loads every world of StageSelectData::stageData. Each world is checked before it is
  // used: a missing or unreadable asset keeps (a checked copy of) the built-in world, a
  // bad or missing line becomes a hidden block, and no world may reach past the stage
  // table. Returns the number of repairs made (0 for sound assets).
  static int LoadWorlds();
};
