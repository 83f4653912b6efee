// A frame of the object model: 5,000 active behaviours with an Update each and 1,000
// routines waiting on timers.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/testing/runner.h"

namespace {

struct Spinner : engine::Behaviour {
  float angle = 0;
  void Update() override { angle += 1.0f; }
};

engine::Routine Waiter() {
  while (true) co_await engine::WaitForSeconds(1000.0f);
}

void BM_FrameWithBehavioursAndRoutines(benchmark::State& state) {
  engine::testing::Runner run;
  for (int i = 0; i < 5000; ++i) {
    auto* go = engine::GameObject::Create("b");
    auto* s = go->AddComponent<Spinner>();
    if (i < 1000) s->StartCoroutine(Waiter());
  }
  run.Step();
  for (auto _ : state) {
    run.Step();
  }
  state.counters["behaviours"] = 5000;
  state.counters["routines"] = static_cast<double>(run.app().ActiveRoutineCount());
}
BENCHMARK(BM_FrameWithBehavioursAndRoutines)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroyObjects(benchmark::State& state) {
  engine::testing::Runner run;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) engine::Destroy(engine::GameObject::Create("t"));
    run.Step();
  }
}
BENCHMARK(BM_CreateAndDestroyObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
