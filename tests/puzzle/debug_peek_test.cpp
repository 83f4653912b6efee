// The developer panel's operations and the board peek on the play scene.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/input_field.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_data.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

namespace {

// ---- easing ----

TEST(BoardPeekRate, RunsFromZeroToOneAlongAGentleSCurve) {
  const float g = 0.2f;
  EXPECT_NEAR(GameController::StageChackRate(0, g), 0, 1e-5f);
  EXPECT_NEAR(GameController::StageChackRate(1, g), 1, 1e-5f);
  EXPECT_NEAR(GameController::StageChackRate(0.5f, g), 0.5f, 1e-5f);
  float last = -1;
  for (int i = 0; i <= 20; ++i) {
    const float x = static_cast<float>(i) / 20;
    const float r = GameController::StageChackRate(x, g);
    EXPECT_GT(r, last);
    // Nearly straight at this gain, slower at the ends than a line would be.
    EXPECT_NEAR(r, x, 0.01f);
    if (x > 0 && x < 0.5f) {
      EXPECT_LT(r, x);
    }
    last = r;
  }
  // A strong gain bends it clearly.
  EXPECT_LT(GameController::StageChackRate(0.25f, 6), 0.1f);
}

class DebugScene : public PlaySceneTest {
 public:
  void TearDown() override {
    GameController::DebugMode = false;
    GameController::CycleMode = false;
    GameController::EndlessFlg = false;
    PlaySceneTest::TearDown();
  }
  void Open(int stage = 3) {
    game_fixture::OpenGameScene(run, stage);
    gc = GameSceneController();
    ASSERT_NE(gc, nullptr);
    run->Step(5);
  }
  float Height() const { return gc->moveParent->localPosition().y; }
  // One slide step per frame, as the held control gives.
  void Up(int frames) {
    for (int i = 0; i < frames; ++i) gc->StageChackUp();
  }
};

// ---- the peek ----

struct PeekCase {
  float target;
  float top;
  float slide;  // how far the full peek moves the board down
};

class BoardPeek : public DebugScene, public ::testing::WithParamInterface<PeekCase> {};

TEST_P(BoardPeek, SlidesAtMostFiveRowsAndNeverBelowZero) {
  const PeekCase c = GetParam();
  Open();
  gc->moNextPosition.y = c.target;
  gc->moveParent->localPosition({0, c.top, 0});
  gc->StageChackFlgChange(true);
  EXPECT_TRUE(gc->upChackButtonGarde->activeSelf());
  const int frames = static_cast<int>(std::lround(gc->stageChackUpTime / engine::Time::deltaTime())) + 5;
  Up(frames);
  EXPECT_NEAR(Height(), c.top - c.slide, 1e-4f);
  EXPECT_GE(Height(), 0);
  // The scroll stands still while the peek is armed.
  run->Step(10);
  EXPECT_NEAR(Height(), c.top - c.slide, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Targets, BoardPeek,
                         ::testing::Values(PeekCase{0, 0, 0}, PeekCase{-0.9f, 0, 0}, PeekCase{1.0f, 1.0f, 1.0f},
                                           PeekCase{2.25f, 2.25f, 2.25f}, PeekCase{4.5f, 4.5f, 2.25f}));

TEST_F(DebugScene, PeekReleasedHalfwayReturnsThreeTimesFasterAlongTheSameCurve) {
  Open();
  gc->moNextPosition.y = 4.5f;
  gc->moveParent->localPosition({0, 4.5f, 0});
  gc->StageChackFlgChange(true);
  std::vector<float> up{Height()};
  for (int i = 0; i < 30; ++i) {
    gc->StageChackUp();
    up.push_back(Height());
  }
  ASSERT_NEAR(gc->stageChackUpTimer, 0.5f, 1e-4f);
  int downs = 0;
  while (gc->stageChackFlg && downs < 100) {
    gc->StageChackDown();
    ++downs;
    if (gc->stageChackFlg) {
      if (30 - 3 * downs >= 0) {
        EXPECT_NEAR(Height(), up[static_cast<size_t>(30 - 3 * downs)], 1e-3f) << downs;
      }
    }
  }
  // Half a second of slide took thirty frames; the way back takes ten (eleven when the
  // timer's float steps leave a sliver).
  EXPECT_GE(downs, 10);
  EXPECT_LE(downs, 11);
  EXPECT_FALSE(gc->stageChackFlg);
  EXPECT_FALSE(gc->upChackButtonGarde->activeSelf());
  EXPECT_NEAR(Height(), 4.5f, 1e-5f);
}

// ---- the developer panel ----

TEST_F(DebugScene, PanelHiddenAndItsOperationsInertWithoutTheDebugSwitch) {
  Open();
  EXPECT_FALSE(gc->debugObj->activeSelf());
  const int almighty = SaveData::ItemAlmightyHave();
  const int diamonds = SaveData::Diamond();
  const int stage = GameController::StageNumber;
  gc->DebugItemPlus();
  gc->DebugDiamondPlus();
  gc->DebugNextStageButton(1);
  gc->EndlessButton();
  gc->DebugSlowShot();
  EXPECT_EQ(SaveData::ItemAlmightyHave(), almighty);
  EXPECT_EQ(SaveData::Diamond(), diamonds);
  EXPECT_EQ(GameController::StageNumber, stage);
  EXPECT_FALSE(GameController::EndlessFlg);
  EXPECT_FALSE(gc->debugSlowFlg);
}

struct StepCase {
  const char* name;
  int from;  // 0: the last stage
  int up;
  bool cycle;
  int to;  // 0: the last stage; -1: unchanged
};

class DebugStageStep : public DebugScene, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DebugStageStep, StaysWithinTheStagesAndOutOfTheCycleMode) {
  const StepCase c = GetParam();
  GameController::DebugMode = true;
  Open();
  const int last = StageData::StageMax();
  const int from = c.from == 0 ? last : c.from;
  GameController::StageNumber = from;
  GameController::CycleMode = c.cycle;
  // Marks this play's controller; a reloaded scene has a fresh one.
  gc->score = -777;
  gc->DebugNextStageButton(c.up);
  run->Step(2);
  const int want = c.to == -1 ? from : (c.to == 0 ? last : c.to);
  EXPECT_EQ(GameController::StageNumber, want);
  // A step taken reloads the scene at once.
  EXPECT_EQ(GameSceneController()->score != -777, c.to != -1);
}

INSTANTIATE_TEST_SUITE_P(Steps, DebugStageStep,
                         ::testing::Values(StepCase{"Next", 3, 1, false, 4}, StepCase{"Back", 3, -1, false, 2},
                                           StepCase{"BelowOne", 1, -1, false, -1},
                                           StepCase{"PastTheLast", 0, 1, false, -1},
                                           StepCase{"StayOnTheLast", 0, 0, false, 0},
                                           StepCase{"HugeStep", 3, INT_MAX, false, -1},
                                           StepCase{"CycleMode", 3, 1, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebugScene, StageNumberFieldTakesOnlyAWholeNumberInRange) {
  GameController::DebugMode = true;
  Open();
  const int last = StageData::StageMax();
  EXPECT_EQ(gc->debugInputField->text(), "3");
  struct Typed {
    std::string text;
    int want;
  };
  const std::vector<Typed> cases = {{"12", 12}, {"abc", 12}, {"7x", 12}, {"", 12}, {"0", 12},
                                    {std::to_string(last + 1), 12}, {"99999999999999", 12},
                                    {std::to_string(last), last}, {"1", 1}};
  for (const Typed& t : cases) {
    gc->debugInputField->text(t.text);
    gc->DebugStageNumberChange();
    EXPECT_EQ(GameController::StageNumber, t.want) << '"' << t.text << '"';
  }
}

TEST_F(DebugScene, CountsAndSwitchesWithTheDebugSwitch) {
  GameController::DebugMode = true;
  Open();
  SaveData::Life(1);
  SaveData::PlantLevelRecord(0, 3);
  SaveData::PlantLevelRecord(4, 2);
  SaveData::PlantItemRecord(4, 2);
  const int diamonds = SaveData::Diamond();
  const int pen = SaveData::ItemPenetrationHave();
  gc->DebugLifeRepair();
  gc->DebugDiamondPlus();
  gc->DebugItemPlus();
  gc->PlantReset();
  gc->EndlessButton();
  EXPECT_EQ(SaveData::Life(), SaveData::LifeMax());
  EXPECT_EQ(SaveData::Diamond(), diamonds + 100);
  EXPECT_EQ(SaveData::ItemPenetrationHave(), pen + 1);
  EXPECT_EQ(SaveData::PlantLevelLoad(0), 0);
  EXPECT_EQ(SaveData::PlantLevelLoad(4), 0);
  EXPECT_EQ(SaveData::PlantItemLoad(4), 2);
  EXPECT_TRUE(GameController::EndlessFlg);
  gc->EndlessButton();
  EXPECT_FALSE(GameController::EndlessFlg);
}

}  // namespace
