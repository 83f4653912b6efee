// Building the largest normal board from its map, one idle frame of the play scene on it and
// the controller's part of that frame;
// and one idle frame of stage 1 drawn by the software renderer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "puzzle/board_grid.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "stagedata/stage_data.h"
#include "bench/largest_stage.h"
#include "tests/puzzle/game_fixture.h"

namespace {

using bench::LargestNormalStage;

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

void BM_BuildLargestBoardScene(benchmark::State& state) {
  const int stage = LargestNormalStage();
  for (auto _ : state) {
    std::unique_ptr<engine::testing::Runner> run;
    game_fixture::OpenGameScene(run, stage);  // its first frame builds the board
    benchmark::DoNotOptimize(GameSceneController());
  }
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_BuildLargestBoardScene)->Unit(benchmark::kMillisecond);

void BM_IdleFrameLargestBoard(benchmark::State& state) {
  const int stage = LargestNormalStage();
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, stage);
  run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; });
  for (auto _ : state) run->Step();
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_IdleFrameLargestBoard)->Unit(benchmark::kMicrosecond);

// The controller's own per-frame work on that board standing idle, without the rest of the
// frame (whose drawing, in the game, leaves the board's memory out of the caches).
void BM_ControllerUpdateLargestBoard(benchmark::State& state) {
  const int stage = LargestNormalStage();
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, stage);
  run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; });
  run->Step(60);
  GameController* gc = GameSceneController();
  for (auto _ : state) gc->Update();
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_ControllerUpdateLargestBoard)->Unit(benchmark::kMicrosecond);

// Stage 1's board standing idle (the cats' idle animations redrawn where they move) on the
// offscreen software renderer, 720 x 1280. Arg 0 draws the cats' turned and mirrored parts
// with SDL's software path, arg 1 with ours, arg 2 with ours but every copy drawn from its
// whole picture (transparent parts included) rather than from its ink.
void BM_IdleFrameStage1Software(benchmark::State& state) {
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1, game_fixture::Offscreen);
  run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; });
  auto* sdl = dynamic_cast<engine::SdlRenderer*>(&run->app().GetSystem<engine::RenderSystem>()->renderer());
  if (sdl == nullptr) {
    state.SkipWithError("no software renderer");
    return;
  }
  sdl->sdlTurnedCopies(state.range(0) == 0);
  sdl->wholeCopies(state.range(0) == 2);
  const std::uint64_t partial = sdl->partialFrames();
  for (auto _ : state) run->Step();
  state.counters["partial_share"] =
      static_cast<double>(sdl->partialFrames() - partial) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleFrameStage1Software)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The draw list of that idle frame alone, built again and again as the frame loop would.
// Arg 1 first sweeps 32 MB through the caches each time, as the software renderer's copy of
// a whole window between two frames does: the list is then built from memory, not cache.
void BM_DrawListLargestBoard(benchmark::State& state) {
  const int stage = LargestNormalStage();
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, stage);
  run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; });
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  const bool cold = state.range(0) == 1;
  std::vector<unsigned char> sweep(cold ? 32u << 20 : 0);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<unsigned char>(sweep[i] + 1);
      benchmark::ClobberMemory();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(render->BuildFrame().commands.size());
    render->OnFrameEnd();
  }
  state.counters["commands"] = static_cast<double>(render->frame().commands.size());
  state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(BM_DrawListLargestBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
