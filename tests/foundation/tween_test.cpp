#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/complete_effect_generator.h"
#include "foundation/ez_tweens.h"
#include "foundation/sprite_change_animation.h"

namespace {

TEST(EZFlashTween, FirstRisesFromZeroThenSwingsBetweenEndAndStart) {
  engine::testing::Runner run;  // 1/60 s frames: 5 value units a frame at speed 1
  engine::GameObject* go = engine::GameObject::Create("Blink");
  auto* text = go->AddComponent<engine::Text>();
  auto* flash = go->AddComponent<EZ::EZFlash>();
  flash->startValue = 100;
  flash->OnValidate();
  run.Step();
  EXPECT_NEAR(text->color().a, 5.0f / 255, 1e-4f) << "the only target is the text";
  float lowest = 1, highest = 0;
  for (int i = 0; i < 200; ++i) {
    run.Step();
    if (i > 60) lowest = std::min(lowest, text->color().a);
    highest = std::max(highest, text->color().a);
  }
  EXPECT_NEAR(highest, 1.0f, 1e-4f);
  EXPECT_NEAR(lowest, 100.0f / 255, 1e-4f);
}

TEST(EZPositionTween, GoesToTheEndAtFiftyUnitsASecondAndTurnsBackNearIt) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Float");
  auto* tween = go->AddComponent<EZ::EZPosition>();
  tween->OnValidate();
  run.StepSeconds(0.1f);
  EXPECT_NEAR(go->transform().localPosition().y, 5.0f, 1e-3f);
  run.StepSeconds(0.1f);
  EXPECT_NEAR(go->transform().localPosition().y, 10.0f, 1e-3f);
  run.StepSeconds(0.1f);
  EXPECT_LT(go->transform().localPosition().y, 9.0f) << "on its way back to the start";
}

TEST(EZScaleTween, StartsAtScaleZero) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Pulse");
  auto* tween = go->AddComponent<EZ::EZScale>();
  tween->OnValidate();
  run.Step();
  EXPECT_NEAR(go->transform().localScale().x, 1.0f / 60, 1e-4f);
}

std::vector<engine::SpritePtr> Sprites(int n) {
  std::vector<engine::SpritePtr> out;
  for (int i = 0; i < n; ++i) {
    std::string name(1, 's');
    name.append(std::to_string(i));
    out.push_back(engine::Sprite::FromSvg(name,
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>"));
  }
  return out;
}

TEST(SpriteFlipBook, LoopsOnRealTimeAlsoWhileTheGameIsPaused) {
  engine::testing::RunnerOptions options;
  options.frame_step = 0.05f;
  engine::testing::Runner run(options);
  engine::Time::timeScale(0);
  engine::GameObject* go = engine::GameObject::Create("Sparkle");
  auto* renderer = go->AddComponent<engine::SpriteRenderer>();
  auto* anim = go->AddComponent<SpriteChangeAnimation>();
  anim->spriteList = Sprites(3);
  anim->loopType = SpriteChangeAnimation::LoopType::Loop;
  anim->OnValidate();
  std::vector<std::string> shown;
  for (int i = 0; i < 10; ++i) {
    run.Step();
    shown.push_back(renderer->sprite() ? renderer->sprite()->name() : "-");
  }
  // Sprite 0 at once, then the next one in the frame after each 0.1 s has run out.
  EXPECT_EQ(shown, (std::vector<std::string>{"s0", "s0", "s0", "s1", "s1", "s1", "s2", "s2", "s2", "s0"}));
  engine::Time::timeScale(1);
}

TEST(SpriteFlipBook, ShortTimeListsAndAShrunkenSpriteListAreSafe) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Flip");
  auto* renderer = go->AddComponent<engine::SpriteRenderer>();
  auto* anim = go->AddComponent<SpriteChangeAnimation>();
  anim->spriteRenderer = renderer;
  anim->spriteList = Sprites(4);
  anim->timerSeparate = true;
  anim->timerList = {0.05f};
  anim->loopType = SpriteChangeAnimation::LoopType::EndHide;
  run.Step(3);
  anim->spriteList.resize(1);
  run.StepSeconds(1.0f);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(renderer->sprite()->name(), "s0");
}

TEST(SparkleGenerator, MakesCopiesInsideItsRectAndCopesWithShortColourLists) {
  engine::testing::Runner run;
  engine::GameObject* gen = engine::GameObject::Create("Sparkles");
  auto* area = engine::RectTransform::Of(*gen);
  area->sizeDelta({200, 100});
  engine::GameObject* origin = engine::GameObject::Create("Star", &gen->transform());
  auto* image = origin->AddComponent<engine::Image>();
  engine::RectTransform::Of(*origin)->sizeDelta({40, 40});
  auto* g = gen->AddComponent<CompleteEffectGenerator>();
  g->effectOrigin = image;
  g->myTransform = area;
  g->gradation = true;
  g->colorList = {engine::Color::red()};
  run.StepSeconds(1.05f);
  EXPECT_FALSE(origin->activeSelf());
  int copies = 0;
  for (engine::Transform* child : gen->transform().children()) {
    if (&child->gameObject() == origin) continue;
    ++copies;
    const engine::Vector3 p = child->localPosition();
    EXPECT_LE(std::abs(p.x), 100.0f);
    EXPECT_LE(std::abs(p.y), 50.0f);
    const float w = engine::RectTransform::Of(child->gameObject())->sizeDelta().x;
    EXPECT_GE(w, 12.0f - 1e-3f);
    EXPECT_LE(w, 40.0f + 1e-3f);
    EXPECT_EQ(child->gameObject().GetComponent<engine::Image>()->color(), engine::Color::red());
  }
  EXPECT_EQ(copies, 5);
  g->colorList.clear();
  run.StepSeconds(0.25f);
}

}  // namespace
