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

// One clip sampled on several objects keys each part of each: values of one part keyed by
// several curves all land, a part missing under one object leaves the others be, and a
// property found on one object is not taken to be on another that lacks the component.
TEST_F(RenderBindingTest, OneClipSampledOnSeveralObjectsKeysEachOwnParts) {
  auto clip = std::make_shared<AnimationClip>("pose");
  clip->SetCurve("Head", "", "localPosition.x", AnimationCurve::Constant(1));
  clip->SetCurve("Tail", "", "localScale.y", AnimationCurve::Constant(3));
  clip->SetCurve("Head", "", "localPosition.y", AnimationCurve::Constant(2));
  clip->SetCurve("Head", "SpriteRenderer", "color.a", AnimationCurve::Constant(0.25f));
  clip->SetCurve("", "", "localEulerAngles.z", AnimationCurve::Constant(90));
  struct Cat {
    GameObject* root;
    GameObject* head;
    GameObject* tail;
    SpriteRenderer* sprite;
  };
  auto make = [](const char* name, bool withTail, bool withSprite) {
    Cat c{GameObject::Create(name), nullptr, nullptr, nullptr};
    c.head = GameObject::Create("Head", &c.root->transform());
    if (withTail) c.tail = GameObject::Create("Tail", &c.root->transform());
    if (withSprite) c.sprite = c.head->AddComponent<SpriteRenderer>();
    return c;
  };
  const Cat cats[] = {make("Plain", false, false), make("Full", true, true), make("Tailless", false, true)};
  for (const Cat& c : cats) clip->SampleAnimation(*c.root, 0.5f);
  for (const Cat& c : cats) {
    SCOPED_TRACE(c.root->name());
    EXPECT_EQ(c.head->transform().localPosition(), (Vector3{1, 2, 0}));
    EXPECT_NEAR(c.root->transform().localEulerAngles().z, 90.0f, 1e-3f);
    if (c.tail != nullptr) {
      EXPECT_EQ(c.tail->transform().localScale(), (Vector3{1, 3, 1}));
    }
    if (c.sprite != nullptr) {
      EXPECT_FLOAT_EQ(c.sprite->color().a, 0.25f);
    }
  }
}

}  // namespace
}  // namespace engine
