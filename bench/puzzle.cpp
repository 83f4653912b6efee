// Building the largest normal board from its map, and one idle frame of the play scene on it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "puzzle/board_grid.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"

namespace {

int LargestNormalStage() {
  int best = 1;
  size_t rows = 0;
  for (int n = 1; n <= StageData::StageMax(); ++n) {
    if (StageData::RecordStageType(n).value_or(1) != 0) continue;
    const size_t r = MapString::SplitRows(StageData::MapResource[static_cast<size_t>(n)]).size();
    if (r > rows) {
      rows = r;
      best = n;
    }
  }
  return best;
}

void BM_DecodeLargestBoard(benchmark::State& state) {
  const int stage = LargestNormalStage();
  const std::string& map = StageData::MapResource[static_cast<size_t>(stage)];
  engine::Random::InitState(1);
  for (auto _ : state) {
    BoardLayout b = BoardGrid::Decode(map, 0, 6, [](int max) { return engine::Random::Range(1, max); });
    benchmark::DoNotOptimize(b);
  }
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_DecodeLargestBoard);

std::unique_ptr<engine::testing::Runner> OpenGame(int stage) {
  auto run = std::make_unique<engine::testing::Runner>();
  run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
  run->app().AddSystem(std::make_unique<engine::UiSystem>());
  run->app().AddSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>()));
  run->SetScenes({{"Main", [] {}}, {"Title", [] {}}, {"Game", BuildGameScene}});
  GameController::StageNumber = stage;
  run->LoadScene("Game");
  return run;
}

void BM_BuildLargestBoardScene(benchmark::State& state) {
  const int stage = LargestNormalStage();
  for (auto _ : state) {
    auto run = OpenGame(stage);
    run->Step();  // the controller's start-up builds the board
    benchmark::DoNotOptimize(GameSceneController());
  }
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_BuildLargestBoardScene)->Unit(benchmark::kMillisecond);

void BM_IdleFrameLargestBoard(benchmark::State& state) {
  const int stage = LargestNormalStage();
  auto run = OpenGame(stage);
  run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; });
  for (auto _ : state) run->Step();
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_IdleFrameLargestBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
