// A frame of the cycle board at its busiest: the row timer runs out and two rows are built
// in the same frame as 40 falling bubbles drop into the pots. The scene is rebuilt outside
// the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/pot.h"
#include "tests/puzzle/cycle_fixture.h"

namespace {

void CycleBusyFrame(benchmark::State& state, int falling, bool add, float above = 0.45f, bool warm = true) {
  int caught = 0, rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<engine::testing::Runner> run;
    GameController* gc = cycle_fixture::OpenCycleScene(run);
    SaveData::TutorialCycleFirst(1);
    // A new App makes each clip on its first play; a running game has made them long before.
    SoundManager::Instance();
    for (auto se : {SoundName::Se::SE_CyclePotEnter, SoundName::Se::SE_CyclePotPointUp,
                    SoundName::Se::SE_CycleMoveDown, SoundName::Se::SE_Boil}) {
      SoundManager::PlaySe(se);
    }
    SoundManager::StopSe();
    run->Step(2);
    // Forty falling copies, eight over each pot, the lowest about to enter. They come to life a frame early (in play
    // that is the turn's frame), then stand just above the pots' mouths, falling.
    std::vector<engine::Ref<Bubble>> copies;
    for (auto& row : gc->bubbleList) {
      for (auto& ref : row) {
        if (static_cast<int>(copies.size()) == falling || !ref) continue;
        copies.emplace_back(gc->MakeFallingCopy(*ref));
      }
    }
    if (warm) run->Step();
    for (size_t i = 0; i < copies.size(); ++i) {
      Bubble* copy = copies[i].get();
      if (copy == nullptr) continue;
      const int made = static_cast<int>(i);
      const PotManager& pot = *gc->pots[static_cast<size_t>(made % 5)];
      const engine::Vector3 at = pot.transform().position();
      // Two abreast, four deep, apart from one another.
      const int slot = made / 5;
      copy->transform().position({at.x + (slot % 2 == 0 ? -0.27f : 0.27f), at.y + above + 0.55f * static_cast<float>(slot / 2), 0});
      copy->rigidBody->velocity({0, -6, 0});
    }
    // The timer runs out this frame and the add skips its shake.
    gc->cycleAddStart = true;
    gc->cycleAddFlag = true;
    gc->cycleAddTimer = add ? gc->cycleAddTime : 0;
    gc->skipShaful = true;
    const int rowsBefore = static_cast<int>(gc->bubbleList.size());
    state.ResumeTiming();
    run->Step();
    state.PauseTiming();
    caught = 0;
    for (const auto& p : gc->pots) caught += p->nowPoint;
    rows = static_cast<int>(gc->bubbleList.size()) - rowsBefore;
    run.reset();
    GameController::CycleMode = false;
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(caught) + " caught, " + std::to_string(rows) + " rows added");
}
void BM_CycleFrameRowAddWhileFortyBubblesFallIntoPots(benchmark::State& state) { CycleBusyFrame(state, 40, true); }
BENCHMARK(BM_CycleFrameRowAddWhileFortyBubblesFallIntoPots)->Unit(benchmark::kMicrosecond)->Iterations(30);
// Its two halves.
void BM_CycleFrameRowAdd(benchmark::State& state) { CycleBusyFrame(state, 0, true); }
BENCHMARK(BM_CycleFrameRowAdd)->Unit(benchmark::kMicrosecond)->Iterations(30);
void BM_CycleFrameFortyBubblesFallIntoPots(benchmark::State& state) { CycleBusyFrame(state, 40, false); }
BENCHMARK(BM_CycleFrameFortyBubblesFallIntoPots)->Unit(benchmark::kMicrosecond)->Iterations(30);
// Forty copies in the frame they come to life, far above the pots: the falling bodies'
// first step, which in play belongs to the turn's frame.
void BM_CycleFrameFortyBubblesFirstFallFrame(benchmark::State& state) { CycleBusyFrame(state, 40, false, 4.0f, false); }
BENCHMARK(BM_CycleFrameFortyBubblesFirstFallFrame)->Unit(benchmark::kMicrosecond)->Iterations(30);

// An ordinary cycle frame with the timer running and nothing falling, for comparison.
void BM_CycleFrameTimerRunning(benchmark::State& state) {
  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = cycle_fixture::OpenCycleScene(run);
  gc->cycleAddStart = true;
  run->Step(2);
  for (auto _ : state) {
    gc->cycleAddTimer = 0;  // no add during the measurement
    run->Step();
  }
  run.reset();
  GameController::CycleMode = false;
}
BENCHMARK(BM_CycleFrameTimerRunning)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
