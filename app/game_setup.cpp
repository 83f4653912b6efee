#include "app/game_setup.h"

#include "app/placeholder_scenes.h"
#include "foundation/debug_mode.h"
#include "foundation/main_scene.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shop_dialog_seam.h"
#include "worldmap/purchase_shop_manager.h"
#include "worldmap/startup_steps.h"
#include "worldmap/title_scene_placeholder.h"

namespace GameSetup {

SceneList Scenes() {
  SceneList list;
  list.Set(SceneName::Main, MainScene::Build)
      .Set(SceneName::Title, TitleScenePlaceholder::Build)
      .Set(SceneName::Game, BuildGameScene)
      .Set(SceneName::StageSelect, [] { PlaceholderScenes::Build(ToString(SceneName::StageSelect)); })
      .Set(SceneList::CreateWorldData, [] { PlaceholderScenes::Build(std::string(SceneList::CreateWorldData)); });
  return list;
}

void InstallSeams() {
  // The lower folders' debug-only behaviour follows the play scene's debug switch.
  SetDebugModeSource([] { return GameController::DebugMode; });
  // The play scene opens the map's diamond shop when diamonds are short.
  SetShopDialogBuilder([](engine::Transform* canvas) -> engine::GameObject* {
    PurchaseShopManager* shop = BuildShopDialog(canvas);
    return shop != nullptr ? &shop->gameObject() : nullptr;
  });
  StartupSteps::Install();
}

}  // namespace GameSetup
