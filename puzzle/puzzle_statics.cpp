// The play controller's statics back to their start values (GameStatics::ResetAll).

#include "foundation/game_statics.h"
#include "puzzle/game_controller.h"

namespace {

[[maybe_unused]] const bool kRegistered = GameStatics::Register("puzzle", [] {
  GameController::DebugMode = false;
  GameController::StageNumber = 1;
  GameController::CycleMode = false;
  GameController::StageType = 0;
  GameController::ClearFlg = false;
  GameController::GameOverFlg = false;
  GameController::EndFlg = false;
  GameController::SceneChangeFlg = false;
  GameController::EndlessFlg = false;
  GameController::ItemTripleOn = false;
  GameController::ItemReflectionOn = false;
  GameController::BoostRetryUseFlg = false;
  GameController::DebugTutorialFlg = false;
  GameController::CycleStageNum = -1;
  GameController::SetRewardWeights(CycleReward::kDefaultWeights);
  GameController::getAllCount = 100;
});

}  // namespace
