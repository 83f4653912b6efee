// The world map: building its scene for the largest world, and one frame of it while a
// finger pans the zoomed-in map.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "foundation/game_statics.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "stagedata/stage_select_data.h"
#include "worldmap/stage_select_manager.h"
#include "worldmap/stage_select_scene.h"
#include "worldmap/title_scene.h"

namespace {

// The world with the most blocks.
int LargestWorld() {
  int best = 0;
  size_t blocks = 0;
  for (size_t w = 0; w < StageSelectData::stageData.size(); ++w) {
    if (StageSelectData::stageData[w].size() > blocks) {
      blocks = StageSelectData::stageData[w].size();
      best = static_cast<int>(w);
    }
  }
  return best;
}

std::unique_ptr<engine::testing::Runner> MapRun() {
  GameStatics::ResetAll();
  SceneChange::RegisterEffectPrefabs();
  auto run = std::make_unique<engine::testing::Runner>();
  run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
  run->app().AddSystem(std::make_unique<engine::UiSystem>());
  run->app().AddSystem(
      std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280})));
  run->SetScenes({{"Main", [] {}}, {"Title", BuildTitleScene}, {"Game", [] {}}, {"StageSelect", BuildStageSelectScene}});
  return run;
}

// Scene build and the manager's start (grid, trail, camera) for the largest world.
void BM_BuildLargestWorldMap(benchmark::State& state) {
  const int world = LargestWorld();
  for (auto _ : state) {
    state.PauseTiming();
    auto run = MapRun();
    SaveData::SelectWorld(world);
    state.ResumeTiming();
    run->LoadScene("StageSelect");
    run->Step();
    benchmark::DoNotOptimize(StageSelectSceneManager());
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  state.SetLabel("world " + std::to_string(world + 1) + ", " +
                 std::to_string(StageSelectData::stageData[static_cast<size_t>(world)].size() - 1) + " blocks");
}
BENCHMARK(BM_BuildLargestWorldMap)->Unit(benchmark::kMillisecond);

// One frame of the zoomed-in map under a dragging finger (input, the touch area, the
// drag and pan bounds, every block's update, the null renderer's pass).
void BM_MapFrameWhilePanning(benchmark::State& state) {
  auto run = MapRun();
  SaveData::SelectWorld(LargestWorld());
  run->LoadScene("StageSelect");
  run->Step();
  StageSelectManager* m = StageSelectSceneManager();
  m->mainCamera->orthographicSize(m->espandSizeMin);
  auto* input = run->app().GetSystem<engine::InputSystem>()->scripted();
  input->Press({360, 640});
  run->Step();
  float x = 0, dir = 4;
  for (auto _ : state) {
    x += dir;
    if (x > 200 || x < -200) dir = -dir;
    input->Move({360 + x, 640 + x / 2});
    run->Step();
  }
  input->Release({360, 640});
  run->Step();
}
BENCHMARK(BM_MapFrameWhilePanning)->Unit(benchmark::kMicrosecond);

// The title standing idle, as a player who has not touched it yet sees it: its scene built
// and its opening played out (five seconds), then one whole frame per iteration, and the
// frame's draw list alone.
std::unique_ptr<engine::testing::Runner> IdleTitleRun() {
  auto run = MapRun();
  run->LoadScene("Title");
  run->StepSeconds(5);
  return run;
}

void BM_IdleFrameTitle(benchmark::State& state) {
  auto run = IdleTitleRun();
  for (auto _ : state) run->Step();
}
BENCHMARK(BM_IdleFrameTitle)->Unit(benchmark::kMicrosecond);

void BM_DrawListTitle(benchmark::State& state) {
  auto run = IdleTitleRun();
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(render->BuildFrame().commands.size());
    render->OnFrameEnd();
  }
  state.counters["commands"] = static_cast<double>(render->frame().commands.size());
}
BENCHMARK(BM_DrawListTitle)->Unit(benchmark::kMicrosecond);

}  // namespace
