// A frame of the object model: 5,000 active behaviours with an Update each and 1,000
// routines waiting on timers; a frame where most behaviours sit on inactive objects (as the
// play board's pools of dots, popups and cells do), idle and with pooled objects switched.
#include <benchmark/benchmark.h>

#include <vector>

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

// A board at rest: 200 behaviours that run among 4,000 that wait on inactive objects or are
// disabled; every behaviour has all three per-frame hooks.
struct Pooled : engine::Behaviour {
  float t = 0;
  void FixedUpdate() override { t += 0.5f; }
  void Update() override { t += 1.0f; }
  void LateUpdate() override { t += 2.0f; }
};

std::vector<engine::GameObject*> MakePools(int running, int waiting) {
  std::vector<engine::GameObject*> pooled;
  const int total = running + waiting;
  for (int i = 0; i < total; ++i) {
    auto* go = engine::GameObject::Create("b");
    auto* b = go->AddComponent<Pooled>();
    // The waiting ones are spread among the running ones, as pools made between others are.
    if (i % (total / running) != 0) {
      pooled.push_back(go);
      if (i % 7 == 0) b->enabled(false);
    }
  }
  return pooled;
}

void BM_FrameMostBehavioursInactive(benchmark::State& state) {
  engine::testing::Runner run;
  std::vector<engine::GameObject*> pooled = MakePools(200, 4000);
  run.Step();  // all start
  for (engine::GameObject* go : pooled) go->SetActive(false);
  run.Step();
  for (auto _ : state) run.Step();
  state.counters["behaviours"] = 4200;
}
BENCHMARK(BM_FrameMostBehavioursInactive)->Unit(benchmark::kMicrosecond);

// The same, with `range` pooled objects taken out and `range` put back every frame, spread
// over the pools (the aim guide's dots, a turn's popups).
void BM_FrameSwitchingPooledObjects(benchmark::State& state) {
  engine::testing::Runner run;
  std::vector<engine::GameObject*> pooled = MakePools(200, 4000);
  run.Step();
  for (engine::GameObject* go : pooled) go->SetActive(false);
  run.Step();
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::size_t stride = pooled.size() / count;
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) pooled[(i * stride + turn) % pooled.size()]->SetActive(true);
    run.Step();
    for (std::size_t i = 0; i < count; ++i) pooled[(i * stride + turn) % pooled.size()]->SetActive(false);
    ++turn;
  }
}
BENCHMARK(BM_FrameSwitchingPooledObjects)->Arg(30)->Arg(700)->Unit(benchmark::kMicrosecond);

}  // namespace
