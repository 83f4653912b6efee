#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/testing/runner.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/button_rect_set.h"
#include "foundation/motion_behaviours.h"
#include "foundation/roll_text.h"

namespace {

// ---- RollText ----------------------------------------------------------------------------

struct RollCase {
  const char* name;
  const char* text;
  float timeScale;
  float seconds;     // stepped after activation
  const char* shown;  // the text afterwards
  bool running;
};

class RollTextCount : public ::testing::TestWithParam<RollCase> {
 protected:
  engine::testing::Runner run;
};

TEST_P(RollTextCount, CountsUpOverRollTimeFromTheTextItHolds) {
  const RollCase& c = GetParam();
  engine::GameObject* go = engine::GameObject::Create("Score");
  go->SetActive(false);
  auto* text = go->AddComponent<engine::Text>();
  text->text(c.text);
  auto* roll = go->AddComponent<RollText>();
  roll->OnValidate();
  engine::GameObject* skip = engine::GameObject::Create("Skip");
  roll->skipButton = skip;
  engine::Time::timeScale(c.timeScale);
  go->SetActive(true);
  run.StepSeconds(c.seconds);
  EXPECT_EQ(text->text(), c.shown);
  EXPECT_EQ(roll->IsRunning(), c.running);
  EXPECT_EQ(skip->activeSelf(), c.running);
  engine::Time::timeScale(1);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, RollTextCount,
    ::testing::Values(RollCase{"Halfway", "900", 1, 1.5f, "450", true},
                      RollCase{"Arrives", "900", 1, 3.05f, "900", false},
                      RollCase{"GroupSeparator", "123456", 1, 3.05f, "123,456", false},
                      RollCase{"ZeroEndsAtOnce", "0", 1, 1.0f / 60, "0", false},
                      RollCase{"NegativeEndsAtOnce", "-25", 1, 1.0f / 60, "0", false},
                      RollCase{"SignAndSpaces", " +12 ", 1, 3.05f, "12", false},
                      RollCase{"TimeScaleZeroHoldsWithoutDividingByZero", "900", 0, 2.0f, "0", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RollTextText, NotAWholeNumberIsLoggedAndLeftAsItIs) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Score");
  go->SetActive(false);
  auto* text = go->AddComponent<engine::Text>();
  text->text("1,234");
  auto* roll = go->AddComponent<RollText>();
  roll->text = text;
  engine::GameObject* skip = engine::GameObject::Create("Skip");
  roll->skipButton = skip;
  engine::LogCapture log;
  go->SetActive(true);
  run.Step(5);
  EXPECT_EQ(text->text(), "1,234");
  EXPECT_FALSE(roll->IsRunning());
  EXPECT_TRUE(skip->activeSelf());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(RollTextText, SkipJumpsToTheTargetAndTheNextFrameEndsTheCount) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Score");
  auto* text = go->AddComponent<engine::Text>();
  text->text("5000");
  auto* roll = go->AddComponent<RollText>();
  roll->text = text;
  roll->Initialze();
  run.Step();
  EXPECT_TRUE(roll->IsRunning());
  roll->Skip();
  EXPECT_EQ(text->text(), "5,000");
  run.Step();
  EXPECT_FALSE(roll->IsRunning());
  EXPECT_EQ(roll->TextNum(), 5000);
}

// ---- ButtonRectSet -----------------------------------------------------------------------

struct ReleaseCase {
  float distance;
  int clicks;
};

class ButtonInScrollList : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ButtonInScrollList, ClicksOnlyWhenReleasedCloseToThePress) {
  engine::testing::Runner run;
  auto input = std::make_unique<engine::ScriptedInput>();
  engine::ScriptedInput* script = input.get();
  run.app().AddSystem(std::make_unique<engine::InputSystem>(std::move(input)));
  run.app().AddSystem(std::make_unique<engine::UiSystem>());
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* go = engine::GameObject::Create("Stage 12", &canvas->transform());
  engine::RectTransform::Of(*go)->sizeDelta({300, 300});
  go->AddComponent<engine::Image>();
  auto* button = go->AddComponent<ButtonRectSet>();
  int clicks = 0;
  button->onClick.push_back([&] { ++clicks; });
  run.Step();
  const engine::Vector2 centre{360, 640};
  script->Press(centre);
  run.Step();
  EXPECT_TRUE(button->isPressing);
  const engine::Vector2 end{centre.x + GetParam().distance, centre.y};
  script->Move(end);
  run.Step();
  script->Release(end);
  run.Step(2);
  EXPECT_EQ(clicks, GetParam().clicks);
  EXPECT_FALSE(button->isPressing);
}

INSTANTIATE_TEST_SUITE_P(Pixels, ButtonInScrollList,
                         ::testing::Values(ReleaseCase{0, 1}, ReleaseCase{39, 1}, ReleaseCase{40, 0},
                                           ReleaseCase{120, 0}));

// ---- ScrollBack --------------------------------------------------------------------------

struct ScrollCase {
  float startX;
  float width;
  float nextX;
};

class ScrollBackWrap : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBackWrap, MovesBySpeedEachFrameAndWrapsPastMax) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Clouds");
  auto* rt = engine::RectTransform::Of(*go);
  rt->sizeDelta({GetParam().width, 100});
  go->transform().localPosition({GetParam().startX, 7, 2});
  auto* scroll = go->AddComponent<ScrollBack>();
  scroll->myRect = rt;
  run.Step();
  EXPECT_NEAR(go->transform().localPosition().x, GetParam().nextX, 1e-3f);
  EXPECT_EQ(go->transform().localPosition().y, 7);
  EXPECT_EQ(go->transform().localPosition().z, 2);
}

INSTANTIATE_TEST_SUITE_P(Strips, ScrollBackWrap,
                         ::testing::Values(ScrollCase{0, 200, 0.1f}, ScrollCase{549.9f, 200, 550.0f},
                                           ScrollCase{550.0f, 200, -550.0f}, ScrollCase{450.0f, 0, -450.0f}));

TEST(TimerActiveFalse, CountsItsFullTimerAgainOnEachActivation) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Toast");
  auto* timer = go->AddComponent<TimerActiveFalseObject>();
  timer->timer = 0.5f;
  timer->OnEnable();
  run.StepSeconds(0.45f);
  EXPECT_TRUE(go->activeSelf());
  run.StepSeconds(0.1f);
  EXPECT_FALSE(go->activeSelf());
  go->SetActive(true);
  run.StepSeconds(0.45f);
  EXPECT_TRUE(go->activeSelf());
  run.StepSeconds(0.1f);
  EXPECT_FALSE(go->activeSelf());
}

}  // namespace
