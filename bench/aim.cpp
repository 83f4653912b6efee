// One frame of the aim guide on a full board: the five mirroring passes over 120 dots each,
// the laser segments and the prediction casts, for an aim that bounces off a wall.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "foundation/scene_list.h"
#include "foundation/transform_extensions.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"

namespace {

// Thirty full rows of the five colours: the largest plain board.
std::string FullBoard() {
  std::string map;
  for (int y = 0; y < 30; ++y) {
    if (y > 0) map += ";";
    const int width = y % 2 == 0 ? 11 : 10;
    for (int x = 0; x < width; ++x) {
      if (x > 0) map += ".";
      map += std::to_string(1 + (x + y) % 5);
    }
  }
  return map;
}

void BM_AimGuideFrameFullBoard(benchmark::State& state) {
  const std::string saved = StageData::MapResource[1];
  StageData::MapResource[1] = FullBoard();
  {
    engine::testing::Runner run;
    run.app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
    run.app().AddSystem(std::make_unique<engine::UiSystem>());
    run.app().AddSystem(
        std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280})));
    run.SetScenes(SceneList().Set(SceneName::Game, BuildGameScene).EndAt(SceneName::Game).Entries());
    GameController::StageNumber = 1;
    run.LoadScene(ToString(SceneName::Game));
    run.Step(300);  // the opening scroll brings the lowest rows into view
    GameController* gc = GameSceneController();
    engine::Transform& pivot = *gc->shootBubble->transform().parent();
    TransformExtensions::LookAt2D(pivot, pivot.position() + engine::Vector3{2.75f, 2.5f, 0}, engine::Vector2::up());
    gc->tapFlg = true;
    gc->shootCheck = true;
    gc->ShootLineCheck();
    for (auto _ : state) {
      gc->ShootLineCheck();
      benchmark::DoNotOptimize(gc->yosokuPos);
    }
    state.counters["segments"] = gc->nowLaserLineCount;
    state.counters["predictedRow"] = gc->yosokuPos.y;
  }
  StageData::MapResource[1] = saved;
}
BENCHMARK(BM_AimGuideFrameFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
