#pragma once
// The world map on the headless runner: input, UI and a null renderer of the canvas' size,
// the game's build list with the real title, play and map scenes, and the statics those
// scenes share put back before and after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "foundation/debug_mode.h"
#include "foundation/game_statics.h"
#include "foundation/next_stage_request.h"
#include "foundation/scene_change.h"
#include "foundation/scene_loader.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "stagedata/stage_select_data.h"
#include "worldmap/stage_select_manager.h"
#include "worldmap/stage_select_scene.h"
#include "worldmap/title_scene.h"

namespace map_fixture {

inline void ResetStatics() {
  GameStatics::ResetAll();
  SetDebugModeSource(nullptr);
  StageSelectData::stageData = StageSelectData::BuiltInStageData();
  StageSelectData::openStageData = StageSelectData::BuiltInOpenStageData();
  SetNextStageSheetRequester(nullptr);
}

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatics();
    SceneChange::RegisterEffectPrefabs();
    run = std::make_unique<engine::testing::Runner>();
    run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
    run->app().AddSystem(std::make_unique<engine::UiSystem>());
    run->app().AddSystem(
        std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280})));
    run->SetScenes({{"Main", [] {}}, {"Title", BuildTitleScene}, {"Game", BuildGameScene},
                    {"StageSelect", BuildStageSelectScene}});
    // As the game composes it.
    SetNextStageSheetRequester([] { StageSelectManager::NextFlg = true; });
    SetDebugModeSource([] { return GameController::DebugMode; });
  }
  void TearDown() override {
    run.reset();
    ResetStatics();
  }

  // Loads the map and runs its first frame (the manager's start) unless told not to.
  StageSelectManager* OpenMap(bool start = true) {
    run->LoadScene("StageSelect");
    StageSelectManager* m = StageSelectSceneManager();
    if (start) run->Step();
    return m;
  }

  engine::ScriptedInput& input() { return *run->app().GetSystem<engine::InputSystem>()->scripted(); }
  static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }
  bool WaitForScene(const std::string& name, int frames = 600) {
    return run->StepUntil(frames, [&] { return ActiveScene() == name && !SceneChangeRunning(); });
  }
  static bool SceneChangeRunning() { return SceneLoader::IsActive(); }

  // The screen point of a canvas object's centre (every object on the way is centred).
  static engine::Vector2 ScreenOf(const engine::GameObject& go) {
    engine::Vector2 p{};
    for (const engine::Transform* t = &go.transform(); t != nullptr && t->parent() != nullptr; t = t->parent()) {
      if (auto* rt = engine::RectTransform::Of(t->gameObject())) p = p + rt->anchoredPosition();
    }
    return engine::Screen::letterbox().ReferenceToScreen({360 + p.x, 640 + p.y});
  }
  // The screen point of a world point through the map camera.
  static engine::Vector2 ScreenOf(const StageSelectManager& m, engine::Vector3 world) {
    const engine::Vector3 s = m.mainCamera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // The placed block that holds world-relative stage `stage`.
  static StageBlock* BlockOf(const StageSelectManager& m, int stage) {
    for (const auto& ref : m.blockList) {
      StageBlock* b = ref.get();
      if (b == nullptr) continue;
      for (const int id : b->Data().order_id) {
        if (id == stage) return b;
      }
    }
    return nullptr;
  }

  std::unique_ptr<engine::testing::Runner> run;
};

}  // namespace map_fixture
