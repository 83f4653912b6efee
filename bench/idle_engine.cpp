// The engine's own fixed work on the largest normal board standing idle: one physics step
// with its contact events (the aim dots touching cells), and one animate pass over the
// board's animators. The physics step is measured on the first stage's board too, where
// nearly every lasting pair has a hearer. Arg 1 first sweeps 32 MB through the caches each
// time, as the software renderer's copies do between two frames of the game: the work then
// runs from memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/physics/physics_system.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "bench/largest_stage.h"
#include "tests/puzzle/game_fixture.h"

namespace {

using bench::LargestNormalStage;

// A board (the largest unless told), opened and left until its opening has played out.
void OpenIdleBoard(std::unique_ptr<engine::testing::Runner>& run, int stage = LargestNormalStage()) {
  game_fixture::OpenGameScene(run, stage);
  run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; });
  run->Step(120);
}

class Sweep {
 public:
  explicit Sweep(bool cold) : bytes_(cold ? 32u << 20 : 0) {}
  void Run(benchmark::State& state) {
    if (bytes_.empty()) return;
    state.PauseTiming();
    for (std::size_t i = 0; i < bytes_.size(); i += 64) bytes_[i] = static_cast<unsigned char>(bytes_[i] + 1);
    benchmark::ClobberMemory();
    state.ResumeTiming();
  }

 private:
  std::vector<unsigned char> bytes_;
};

void IdlePhysicsStep(benchmark::State& state, int stage) {
  std::unique_ptr<engine::testing::Runner> run;
  OpenIdleBoard(run, stage);
  auto* physics = run->app().GetSystem<engine::PhysicsSystem>();
  if (physics == nullptr) {
    state.SkipWithError("no physics");
    return;
  }
  const float dt = run->app().time().fixed_delta;
  Sweep sweep(state.range(0) == 1);
  for (auto _ : state) {
    sweep.Run(state);
    physics->OnFixedStep(dt);
    physics->OnAfterFixedStep();
  }
  state.counters["colliders"] = static_cast<double>(physics->colliderCount());
}

void BM_IdleBoardPhysicsStep(benchmark::State& state) { IdlePhysicsStep(state, LargestNormalStage()); }
BENCHMARK(BM_IdleBoardPhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FirstStageIdlePhysicsStep(benchmark::State& state) { IdlePhysicsStep(state, 1); }
BENCHMARK(BM_FirstStageIdlePhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_IdleBoardAnimate(benchmark::State& state) {
  std::unique_ptr<engine::testing::Runner> run;
  OpenIdleBoard(run);
  auto* anim = run->app().GetSystem<engine::AnimationSystem>();
  if (anim == nullptr) {
    state.SkipWithError("no animation system");
    return;
  }
  const float dt = run->frameStep();
  Sweep sweep(state.range(0) == 1);
  for (auto _ : state) {
    sweep.Run(state);
    anim->OnAnimate(dt);
  }
  state.counters["animators"] = static_cast<double>(anim->animatorCount());
}
BENCHMARK(BM_IdleBoardAnimate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
