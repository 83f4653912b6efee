// Physics on a full board: one fixed step with 550 static cells under a scrolling holder,
// one flying shot and 30 falling cells; and the aim's sphere cast over the board.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/runner.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kCells = 550;
constexpr float kTopY = 4.0f;

// The wide board: rows of 21 and 20 cells, pitch 0.51 across and 0.45 down.
std::vector<GameObject*> BuildBoard(engine::Transform* holder, int layer) {
  std::vector<GameObject*> cells;
  for (int row = 0; static_cast<int>(cells.size()) < kCells; ++row) {
    int width = row % 2 == 0 ? 21 : 20;
    for (int x = 0; x < width && static_cast<int>(cells.size()) < kCells; ++x) {
      GameObject* go = GameObject::Create("Cell", holder);
      go->transform().localPosition({-5.1f + x * 0.51f + (row % 2 == 1 ? 0.255f : 0.0f), kTopY - row * 0.45f, 0});
      go->layer(layer);
      go->tag("Bubble");
      go->AddComponent<engine::SphereCollider>()->radius(0.255f);
      cells.push_back(go);
    }
  }
  return cells;
}

engine::Rigidbody* Body(const char* name, Vector3 at, float radius, bool gravity, bool trigger, int layer) {
  GameObject* go = GameObject::Create(name);
  go->transform().position(at);
  go->layer(layer);
  auto* c = go->AddComponent<engine::SphereCollider>();
  c->radius(radius);
  c->isTrigger(trigger);
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->useGravity(gravity);
  return rb;
}

void BM_PhysicsStepFullBoard(benchmark::State& state) {
  engine::testing::Runner run;
  engine::Physics::IgnoreLayerCollision(8, 8);
  GameObject* holder = GameObject::Create("Holder");
  std::vector<GameObject*> cells = BuildBoard(&holder->transform(), 5);
  // While the shot flies every cell but the one it is about to strike is on layer 8.
  for (GameObject* c : cells) c->layer(8);
  engine::Rigidbody* shot = Body("Shot", {0, -8.5f, 0}, 0.255f, false, false, 5);
  std::vector<engine::Rigidbody*> falling;
  for (int i = 0; i < 30; ++i) {
    falling.push_back(Body("Drop", {-4.0f + (i % 10) * 0.8f, -8.0f - (i / 10) * 0.6f, 0}, 0.255f, true, true, 8));
  }
  auto* physics = engine::PhysicsSystem::Find();
  physics->SyncTransforms();
  int step = 0;
  for (auto _ : state) {
    // Keep the scene in motion: the shot flies up and starts again, the drops fall and
    // start again, the board scrolls a little.
    if (step % 25 == 0) {
      shot->transform().position({0, -8.5f, 0});
      shot->velocity({3.0f, 14.4f, 0});
    }
    for (std::size_t i = 0; i < falling.size(); ++i) {
      if (falling[i]->transform().position().y < -14.0f) {
        falling[i]->transform().position({-4.0f + (i % 10) * 0.8f, -8.0f, 0});
        falling[i]->velocity({0, 0, 0});
      }
    }
    if (step % 50 == 0) holder->transform().localPosition({0, (step / 50) % 2 == 0 ? 0.0f : 0.01f, 0});
    physics->OnFixedStep(0.02f);
    physics->OnAfterFixedStep();
    ++step;
  }
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["bodies"] = static_cast<double>(physics->bodyCount());
}
BENCHMARK(BM_PhysicsStepFullBoard)->Unit(benchmark::kMicrosecond);

// The aim's cast from the shooter into the lowest row of a full board.
void BM_SphereCastIntoFullBoard(benchmark::State& state) {
  engine::testing::Runner run;
  GameObject* holder = GameObject::Create("Holder");
  BuildBoard(&holder->transform(), 5);
  engine::RaycastHit hit;
  bool found = false;
  for (auto _ : state) {
    found = engine::Physics::SphereCast({0.3f, -11, 0}, 0.06f, {0.2f, 1, 0}, hit, engine::Physics::kInfinity,
                                        ~((1 << 2) | (1 << 8) | (1 << 11)));
    benchmark::DoNotOptimize(found);
  }
  state.counters["hit"] = found ? 1 : 0;
}
BENCHMARK(BM_SphereCastIntoFullBoard)->Unit(benchmark::kMicrosecond);

// Worst case: every cell but the top row is on an ignored layer, so the cast crosses the
// whole board before it meets something.
void BM_SphereCastAcrossFullBoard(benchmark::State& state) {
  engine::testing::Runner run;
  GameObject* holder = GameObject::Create("Holder");
  std::vector<GameObject*> cells = BuildBoard(&holder->transform(), 8);
  for (int i = 0; i < 21; ++i) cells[static_cast<std::size_t>(i)]->layer(5);
  engine::RaycastHit hit;
  bool found = false;
  for (auto _ : state) {
    found = engine::Physics::SphereCast({0.1f, -11, 0}, 0.06f, {0.1f, 1, 0}, hit, engine::Physics::kInfinity,
                                        ~((1 << 2) | (1 << 8) | (1 << 11)));
    benchmark::DoNotOptimize(found);
  }
  state.counters["hit"] = found ? 1 : 0;
  state.counters["distance"] = found ? hit.distance() : 0;
}
BENCHMARK(BM_SphereCastAcrossFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
