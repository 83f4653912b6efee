// Animation and sound start-up costs: advancing many animators, and synthesising every
// clip of the shipped sound recipes (done once at start-up).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/audio/sound_bank.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"

namespace {

void BM_AnimatorsAdvance(benchmark::State& state) {
  engine::App app;
  app.AddSystem(std::make_unique<engine::AnimationSystem>());
  auto clip = std::make_shared<engine::AnimationClip>("wobble");
  clip->wrapMode(engine::WrapMode::Loop);
  clip->SetCurve("", "", "localScale.x", engine::AnimationCurve({{0, 1}, {0.2f, 1.2f}, {0.4f, 1}}));
  clip->SetCurve("", "", "localScale.y", engine::AnimationCurve({{0, 1}, {0.2f, 0.8f}, {0.4f, 1}}));
  clip->SetCurve("", "", "localEulerAngles.z", engine::AnimationCurve({{0, 0}, {0.2f, 10}, {0.4f, 0}}));
  auto ctrl = std::make_shared<engine::AnimatorController>();
  ctrl->AddState(0, "Wobble", clip);
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::GameObject::Create("Bubble")->AddComponent<engine::Animator>()->runtimeAnimatorController(ctrl);
  }
  for (auto _ : state) app.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AnimatorsAdvance)->Arg(100)->Arg(400);

void BM_SynthesiseAllClips(benchmark::State& state) {
  for (auto _ : state) {
    engine::SoundBank bank = engine::SoundBank::Load();
    benchmark::DoNotOptimize(bank.Se().size());
  }
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

}  // namespace
