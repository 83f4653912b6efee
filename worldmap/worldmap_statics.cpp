// The world map's statics back to their start values (GameStatics::ResetAll).

#include "foundation/game_statics.h"
#include "worldmap/general_controller.h"
#include "worldmap/stage_select_manager.h"

namespace {

[[maybe_unused]] const bool kRegistered = GameStatics::Register("worldmap", [] {
  GeneralController::GeneralChecked = false;
  StageSelectManager::NextFlg = false;
  StageSelectManager::DebugFirstDialog = true;
});

}  // namespace
