#include "app/game_setup.h"

#include "app/placeholder_scenes.h"
#include "foundation/debug_mode.h"
#include "foundation/demo_board.h"
#include "foundation/main_scene.h"
#include "foundation/next_stage_request.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shop_dialog_seam.h"
#include "social/twitter_sample.h"
#include "worldmap/purchase_shop_manager.h"
#include "worldmap/startup_steps.h"
#include "worldmap/stage_select_manager.h"
#include "worldmap/stage_select_scene.h"
#include "worldmap/title_scene.h"

namespace GameSetup {

SceneList Scenes() {
  SceneList list;
  list.Set(SceneName::Main, MainScene::Build)
      .Set(SceneName::Title, BuildTitleScene)
      .Set(SceneName::Game, BuildGameScene)
      .Set(SceneName::StageSelect, BuildStageSelectScene)
      .Set(SceneList::CreateWorldData, [] { PlaceholderScenes::Build(std::string(SceneList::CreateWorldData)); })
      .Set(SceneList::TwitterSample, Ovrix::Twitter::TwitterSampleScene::Build);
  return list;
}

void InstallSeams() {
  // The lower folders' debug-only behaviour follows the play scene's debug switch.
  SetDebugModeSource([] { return GameController::DebugMode; });
  // The start-up scene's demo board is the play scene's board.
  SetDemoBoardBuilder(BuildMainDemoBoard);
  // The play scene opens the map's diamond shop when diamonds are short.
  SetShopDialogBuilder([](engine::Transform* canvas) -> engine::GameObject* {
    PurchaseShopManager* shop = BuildShopDialog(canvas);
    return shop != nullptr ? &shop->gameObject() : nullptr;
  });
  StartupSteps::Install();
  // The play scene's next-stage button reaches the map's flag through this.
  SetNextStageSheetRequester([] { StageSelectManager::NextFlg = true; });
}

}  // namespace GameSetup
