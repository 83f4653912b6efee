#pragma once
// The world map scene's controller: for now only the statics that carry choices across
// scenes and turn the stage last played into its world and its number within that world.

#include "engine/core/component.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_select_data.h"

class StageSelectManager final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(StageSelectManager)

  // Set by the play scene's next-stage button; the stage sheet clears it when it opens.
  static inline bool NextFlg = false;

  // The 1-based world holding GameController::StageNumber; 0 beyond the last world.
  static int WorldNumber() { return StageSelectData().GetWorldNum(GameController::StageNumber); }
  // GameController::StageNumber within its world; 0 beyond the last world.
  static int SubNumber() { return GetSubNumber(GameController::StageNumber); }
  static int GetSubNumber(int num) {
    StageSelectData data;
    const int world = data.GetWorldNum(num);
    if (world <= 0 || num <= 0) return 0;
    return num - data.TotleOrderIdMax(world - 1);
  }
};
