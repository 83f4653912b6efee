#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"

namespace {

using namespace engine;

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    run.app().AddSystem(std::make_unique<InputSystem>(std::make_unique<ScriptedInput>()));
    script = run.app().GetSystem<InputSystem>()->scripted();
  }
  engine::testing::Runner run;
  ScriptedInput* script = nullptr;
};

TEST_F(InputTest, PrimaryButtonIsDownHeldAndUpInTheirFrames) {
  struct Frame {
    bool down, held, up;
  };
  std::vector<Frame> seen;
  auto record = [&] {
    seen.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)});
  };
  script->Press({100, 200});
  run.Step();
  record();
  script->Move({150, 260});
  run.Step();
  record();
  EXPECT_EQ(Input::mousePosition(), (Vector3{150, 260, 0}));
  script->Release({150, 260});
  run.Step();
  record();
  run.Step();
  record();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up);
  EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].up);
  EXPECT_TRUE(!seen[2].down && !seen[2].held && seen[2].up);
  EXPECT_TRUE(!seen[3].down && !seen[3].held && !seen[3].up);
  // An up without a down is no release.
  script->Release({1, 1});
  run.Step();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, HeldMouseCountsAsOneTouchWithPhasesAndDelta) {
  script->Press({10, 10});
  run.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  script->Move({15, 30});
  run.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 20}));
  run.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{0, 0}));
  script->Release({15, 30});
  run.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  run.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TwoFingersPinchAndTheFirstDrivesThePointer) {
  script->TouchDown(7, {300, 600});
  script->TouchDown(8, {400, 600});
  run.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the first finger is the primary pointer";
  script->TouchMove(7, {250, 600});
  script->TouchMove(8, {450, 600});
  run.Step();
  Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
  float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).magnitude();
  float now = (a.position - b.position).magnitude();
  EXPECT_FLOAT_EQ(before, 100);
  EXPECT_FLOAT_EQ(now, 200);
  EXPECT_EQ(Input::mousePosition(), (Vector3{250, 600, 0}));
  script->TouchUp(8, {450, 600});
  run.Step();
  EXPECT_TRUE(Input::GetMouseButton(0)) << "lifting the second finger keeps the press";
  script->TouchUp(7, {250, 600});
  run.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, MultiTouchOffKeepsOnlyTheFirstFinger) {
  Input::multiTouchEnabled(false);
  script->TouchDown(1, {10, 10});
  script->TouchDown(2, {20, 20});
  run.Step();
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, WheelTurnsAddUpWithinTheirFrameAndLastOneFrame) {
  script->Wheel({0, 1});
  script->Wheel({0, 2});
  run.Step();
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 3}));
  run.Step();
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 0}));
  script->Wheel({-1, -0.5f});
  run.Step();
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{-1, -0.5f}));
}

TEST_F(InputTest, BackKeyIsEscapeForOneFrameAndTextArrivesInOrder) {
  script->BackKey();
  run.Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  run.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  script->TypeText("ab");
  script->TypeText("猫");
  run.Step();
  EXPECT_EQ(Input::inputString(), "ab猫");
  run.Step();
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, OutOfRangeTouchIsADefaultAndALoggedError) {
  LogCapture capture;
  Touch t = Input::GetTouch(3);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST_F(InputTest, CanvasPositionFollowsTheLetterbox) {
  run.app().AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(PixelSize{1000, 1280})));
  script->Press({140 + 360, 640});
  run.Step();
  EXPECT_EQ(Input::canvasMousePosition(), (Vector2{360, 640}));
}

TEST_F(InputTest, QuitAsksTheAppToStop) {
  script->Quit();
  run.Step();
  EXPECT_TRUE(run.app().quitRequested());
}

TEST(InputWithoutSystem, ReadsAsNoInput) {
  engine::testing::Runner run;
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

}  // namespace
