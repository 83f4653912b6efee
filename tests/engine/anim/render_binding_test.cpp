#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/canvas_group.h"

namespace engine {
namespace {

class RenderBindingTest : public ::testing::Test {
 protected:
  RenderBindingTest() : run(Options()) {
    if (AnimationSystem::Current() == nullptr) run.app().AddSystem(std::make_unique<AnimationSystem>());
    if (RenderSystem::Current() == nullptr) {
      run.app().AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>()));
    }
  }
  static testing::RunnerOptions Options() {
    testing::RunnerOptions o;
    o.frame_step = 0.25f;
    return o;
  }
  testing::Runner run;
};

TEST_F(RenderBindingTest, ClipFadesSpriteAndGroupAlpha) {
  GameObject* go = GameObject::Create("Filter");
  auto* sprite = go->AddComponent<SpriteRenderer>();
  auto* group = go->AddComponent<CanvasGroup>();
  auto clip = std::make_shared<AnimationClip>("fade");
  clip->SetCurve("", "SpriteRenderer", "color.a", AnimationCurve::Linear(0, 0, 1, 1));
  clip->SetCurve("", "CanvasGroup", "alpha", AnimationCurve::Linear(0, 1, 1, 0));
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState(0, "Fade", clip);
  go->AddComponent<Animator>()->runtimeAnimatorController(ctrl);
  run.Step(2);
  EXPECT_NEAR(sprite->color().a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(sprite->color().r, 1.0f);  // the other channels are left alone
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-5f);
}

TEST_F(RenderBindingTest, ParticlesAreDrawnAsSprites) {
  GameObject* cam = GameObject::Create("Camera");
  cam->AddComponent<Camera>();
  cam->transform().position({0, 0, -10});
  GameObject* go = GameObject::Create("Sparkle");
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.loop = false;
  ps->main.startSpeed = 0;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts.push_back({0, 3});
  auto* pr = go->AddComponent<ParticleSystemRenderer>();
  pr->sprite(Sprite::FromSvg("dot", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><circle cx="4" cy="4" r="4" fill="#fff"/></svg>)"));
  go->SetActive(true);
  run.Step();
  ASSERT_EQ(ps->particleCount(), 3);
  const DrawList& list = RenderSystem::Current()->BuildFrame();
  std::size_t textured = 0;
  for (const auto& c : list.commands) textured += c.kind == DrawCommand::Kind::Texture ? 1 : 0;
  EXPECT_EQ(textured, 3u);
}

}  // namespace
}  // namespace engine
