#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/testing/runner.h"

namespace engine {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() : run(Options()) {
    if (AnimationSystem::Current() == nullptr) run.app().AddSystem(std::make_unique<AnimationSystem>());
    go = GameObject::Create("Sparkle");
    go->SetActive(false);
    ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = true;
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = 0.5f;
    ps->main.startSpeed = 2;
    ps->emission.rateOverTime = 0;
  }
  static testing::RunnerOptions Options() {
    testing::RunnerOptions o;
    o.frame_step = 0.1f;
    return o;
  }
  testing::Runner run;
  GameObject* go = nullptr;
  ParticleSystem* ps = nullptr;
};

TEST_F(ParticleTest, BurstLivesItsLifetimeThenTheEmitterStops) {
  ps->emission.bursts.push_back({0, 12});
  go->SetActive(true);
  run.Step();
  EXPECT_EQ(ps->particleCount(), 12);
  run.Step();
  EXPECT_NEAR(ps->particles()[0].position.y, 0.2f, 1e-4f);  // point shape: straight up at speed 2
  run.Step(3);
  EXPECT_EQ(ps->particleCount(), 12);
  run.Step();
  EXPECT_EQ(ps->particleCount(), 0);
  run.Step(6);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, RateEmitsEvenlyAndCapsAtMaxParticles) {
  ps->emission.rateOverTime = 25;  // 2.5 per frame
  ps->main.startLifetime = 10;
  ps->main.maxParticles = 8;
  go->SetActive(true);
  run.Step(2);
  EXPECT_EQ(ps->particleCount(), 5);
  run.Step(5);
  EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(ParticleTest, GravityColourAndSizeOverLife) {
  ps->emission.bursts.push_back({0, 1});
  ps->main.startLifetime = 1;
  ps->main.startSpeed = 0;
  ps->main.gravityModifier = 1;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.start = Color{1, 1, 1, 1};
  ps->colorOverLifetime.end = Color{1, 1, 1, 0};
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
  go->SetActive(true);
  run.Step();  // born this frame
  run.Step(5);
  const auto& p = ps->particles().at(0);
  EXPECT_LT(p.velocity.y, -4.0f);
  EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(p.size, 0.5f, 1e-4f);
}

TEST_F(ParticleTest, StopKeepsLiveParticlesUnlessCleared) {
  ps->emission.bursts.push_back({0, 3});
  go->SetActive(true);
  run.Step();
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, DoesNotDrawOnTheGamesRandomStream) {
  ps->shape.shape = ParticleSystem::Shape::Sphere;
  ps->emission.bursts.push_back({0, 50});
  Random::InitState(99);
  const int expected = [] {
    Random::InitState(99);
    return Random::Range(0, 1000000);
  }();
  Random::InitState(99);
  go->SetActive(true);
  run.Step();
  EXPECT_EQ(Random::Range(0, 1000000), expected);
}

TEST_F(ParticleTest, LoopingBurstRepeatsEachCycle) {
  ps->main.loop = true;
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 10;
  ps->emission.bursts.push_back({0.2f, 2});
  go->SetActive(true);
  run.Step(10);  // one second: two cycles
  EXPECT_EQ(ps->particleCount(), 4);
}

}  // namespace
}  // namespace engine
