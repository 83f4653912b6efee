#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "puzzle/cycle_board.h"
#include "puzzle/game_controller.h"
#include "tests/puzzle/cycle_fixture.h"

namespace {

using CycleBoard::GimmickCell;
using CycleBoard::GimmickSteps;

// The integer draws answered from a list (then 0), each range asked for recorded.
struct ScriptedDraws {
  explicit ScriptedDraws(std::vector<int> values) : values(values.begin(), values.end()) {
    engine::Random::ScriptInts(
        [](void* self, int min, int max) {
          auto* s = static_cast<ScriptedDraws*>(self);
          s->ranges.push_back({min, max});
          if (s->values.empty()) return min;
          const int v = s->values.front();
          s->values.pop_front();
          return v;
        },
        this);
  }
  ~ScriptedDraws() { engine::Random::ScriptInts(nullptr, nullptr); }
  std::deque<int> values;
  std::vector<std::pair<int, int>> ranges;
};

// --- the row timer's schedule ---

struct ScheduleCase {
  float runningTime;
  float interval;
};

TEST(CycleTimer, IntervalShortensOneSecondPerTwentyRunningSecondsDownToFour) {
  const CycleBoard::TimerSettings settings;
  CycleBoard::TimerState state;
  const ScheduleCase table[] = {{0, 12},    {19.75f, 12}, {20, 11}, {40, 10}, {60, 9},  {120, 6},
                                {159.75f, 5}, {160, 4},   {180, 4}, {400, 4}};
  // Quarter seconds add up exactly, so the table's edges are the schedule's own.
  const float dt = 0.25f;
  float t = 0;
  int adds = 0;
  for (const ScheduleCase& c : table) {
    while (t < c.runningTime) {
      adds += CycleBoard::TimerTick(settings, state, dt, true, false) ? 1 : 0;
      t += dt;
    }
    EXPECT_FLOAT_EQ(state.addTime, c.interval) << "at " << c.runningTime << " s";
  }
  EXPECT_GT(adds, 0);
}

TEST(CycleTimer, StandsStillUntilRunningAndWhileAnAddRuns) {
  const CycleBoard::TimerSettings settings;
  CycleBoard::TimerState state;
  for (int i = 0; i < 400; ++i) EXPECT_FALSE(CycleBoard::TimerTick(settings, state, 0.25f, false, false));
  for (int i = 0; i < 400; ++i) EXPECT_FALSE(CycleBoard::TimerTick(settings, state, 0.25f, true, true));
  EXPECT_EQ(state.addTimer, 0);
  EXPECT_EQ(state.stepTimer, 0);
  // The first add comes 12 running seconds after the start; by then 20 s have not run, but
  // they have before the next, which comes 11 s later.
  int frame = 0;
  std::vector<int> addFrames;
  while (addFrames.size() < 2 && frame < 1000) {
    if (CycleBoard::TimerTick(settings, state, 0.25f, true, false)) addFrames.push_back(frame);
    ++frame;
  }
  EXPECT_EQ(addFrames, (std::vector<int>{47, 91}));
}

TEST(CycleTimer, AContinuesFreshIntervalMayShortenAtOnce) {
  const CycleBoard::TimerSettings settings;
  CycleBoard::TimerState state{6, 0, 19.9f};
  state.addTime = settings.addTimeMax;  // the continue
  CycleBoard::TimerTick(settings, state, 0.25f, true, false);
  EXPECT_FLOAT_EQ(state.addTime, 11);
}

// --- the gimmick of a new pair of rows ---

struct GimmickCase {
  const char* name;
  int score;
  GimmickSteps steps;
  std::vector<int> draws;
  std::vector<GimmickCell> cells;
  GimmickSteps after;
  std::vector<std::pair<int, int>> ranges;
};

GimmickSteps Steps(int line, int around, int colour) {
  GimmickSteps s;
  s.addLineBreakScore = line;
  s.addAroundBreakScore = around;
  s.addColorChangeScore = colour;
  return s;
}

class CycleGimmicks : public ::testing::TestWithParam<GimmickCase> {};

TEST_P(CycleGimmicks, FirstDueStepWinsAndOnlyItMovesOn) {
  const GimmickCase& c = GetParam();
  ScriptedDraws draws(c.draws);
  GimmickSteps steps = c.steps;
  EXPECT_EQ(CycleBoard::ChooseGimmick(c.score, steps), c.cells);
  EXPECT_EQ(steps.addLineBreakScore, c.after.addLineBreakScore);
  EXPECT_EQ(steps.addAroundBreakScore, c.after.addAroundBreakScore);
  EXPECT_EQ(steps.addColorChangeScore, c.after.addColorChangeScore);
  EXPECT_EQ(draws.ranges, c.ranges);
}

const GimmickSteps kStart = Steps(9000, 7000, 5000);

INSTANTIATE_TEST_SUITE_P(
    Table, CycleGimmicks,
    ::testing::Values(
        GimmickCase{"none_below_5000", 4999, kStart, {}, {}, kStart, {}},
        GimmickCase{"repainter_lower_row", 5000, kStart, {1, 9}, {{1, 9, '9'}}, Steps(9000, 7000, 10000),
                    {{0, 2}, {0, 10}}},
        GimmickCase{"repainter_upper_row", 6999, kStart, {0, 10}, {{0, 10, '9'}}, Steps(9000, 7000, 10000),
                    {{0, 2}, {0, 11}}},
        GimmickCase{"ring_single", 7000, kStart, {69, 0, 3}, {{0, 3, '7'}}, Steps(9000, 14000, 5000),
                    {{0, 100}, {0, 2}, {0, 11}}},
        GimmickCase{"ring_pair_upper", 7000, kStart, {70, 0, 9}, {{0, 9, '7'}, {0, 10, '7'}},
                    Steps(9000, 14000, 5000), {{0, 100}, {0, 2}, {0, 10}}},
        GimmickCase{"ring_pair_lower", 7000, kStart, {89, 1, 8}, {{1, 8, '7'}, {1, 9, '7'}},
                    Steps(9000, 14000, 5000), {{0, 100}, {0, 2}, {0, 9}}},
        GimmickCase{"ring_triangle", 8000, kStart, {90, 8}, {{1, 8, '7'}, {1, 9, '7'}, {0, 9, '7'}},
                    Steps(9000, 14000, 5000), {{0, 100}, {0, 9}}},
        GimmickCase{"row_burst_before_ring", 9000, kStart, {1, 4}, {{1, 4, '8'}}, Steps(18000, 7000, 5000),
                    {{0, 2}, {0, 10}}},
        GimmickCase{"ring_follows_the_row_burst", 9000, Steps(18000, 7000, 5000), {10, 0, 0}, {{0, 0, '7'}},
                    Steps(18000, 14000, 5000), {{0, 100}, {0, 2}, {0, 11}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CycleGimmickCatchUp, AScoreFarPastTheStepsGivesOneGroupPerAdd) {
  ScriptedDraws draws({});
  GimmickSteps steps;
  std::string tokens;
  for (int add = 0; add < 8; ++add) {
    const std::vector<GimmickCell> cells = CycleBoard::ChooseGimmick(30000, steps);
    ASSERT_FALSE(cells.empty());
    for (const GimmickCell& c : cells) EXPECT_EQ(c.token, cells[0].token);
    tokens += cells[0].token;
  }
  // Row bursts until 36000 is due, then ring bursts until 35000, then repainters.
  EXPECT_EQ(tokens, "88877779");
  EXPECT_EQ(steps.addLineBreakScore, 36000);
  EXPECT_EQ(steps.addAroundBreakScore, 35000);
  EXPECT_EQ(steps.addColorChangeScore, 10000);
}

// --- the board in the play scene ---

class CycleBoardScene : public ::testing::Test {
 protected:
  void SetUp() override {
    gc = cycle_fixture::OpenCycleScene(run);
    ASSERT_NE(gc, nullptr);
  }
  void TearDown() override { GameController::CycleMode = false; }
  engine::Transform& Holder() { return *gc->bubble->transform().parent(); }
  int Rows() const { return static_cast<int>(gc->bubbleList.size()); }
  void HideAllCells() {
    for (auto& row : gc->bubbleList) {
      for (auto& ref : row) {
        if (Bubble* b = ref.get()) gc->EmptySlot(*b);
      }
    }
  }
  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;
};

TEST_F(CycleBoardScene, NoRowsComeBeforeTheFirstShot) {
  ASSERT_EQ(Rows(), 6);
  run->Step(60 * 15);
  EXPECT_EQ(Rows(), 6);
  EXPECT_EQ(gc->cycleAddLine, 0);
  EXPECT_FLOAT_EQ(gc->cycleAddTimer, 0);
}

TEST_F(CycleBoardScene, AnAddShakesThenBuildsTwoRowsOnTopAndTheBoardComesDown) {
  const engine::Vector3 oldTop = gc->CellAt(0, 0)->transform().localPosition();
  Bubble* oldFirst = gc->CellAt(0, 0);
  gc->cycleAddStart = true;
  ASSERT_TRUE(run->StepUntil(60 * 13, [&] { return gc->addRunning; }));
  // The shake moves the cell holder sideways only.
  float widest = 0;
  for (int i = 0; i < 30; ++i) {
    run->Step();
    widest = std::max(widest, std::fabs(Holder().localPosition().x));
    EXPECT_EQ(Rows(), 6);
  }
  EXPECT_GT(widest, 0.01f);
  EXPECT_LE(widest, gc->cycleAddBubbleShafulWight + 1e-5f);
  ASSERT_TRUE(run->StepUntil(60, [&] { return !gc->addRunning; }));
  EXPECT_FLOAT_EQ(Holder().localPosition().x, 0);
  ASSERT_EQ(Rows(), 8);
  EXPECT_EQ(gc->cycleAddLine, 2);
  EXPECT_EQ(gc->bubbleList[0].size(), 11u);
  EXPECT_EQ(gc->bubbleList[1].size(), 10u);
  EXPECT_EQ(gc->CellAt(0, 2), oldFirst);
  for (int y = 0; y < Rows(); ++y) {
    for (int x = 0; x < static_cast<int>(gc->bubbleList[static_cast<size_t>(y)].size()); ++x) {
      const Bubble* b = gc->CellAt(x, y);
      EXPECT_EQ(b->PositionX, x);
      EXPECT_EQ(b->PositionY, y);
    }
  }
  const engine::Vector3 newTop = gc->CellAt(0, 0)->transform().localPosition();
  EXPECT_NEAR(newTop.x, oldTop.x, 1e-4f);
  EXPECT_NEAR(newTop.y, oldTop.y + 0.9f, 1e-4f);
  EXPECT_NEAR(gc->CellAt(0, 1)->transform().localPosition().x, oldTop.x + 0.255f, 1e-4f);
  for (const auto& ref : gc->bubbleList[0]) {
    const int kind = static_cast<int>(ref->bubbleType);
    EXPECT_TRUE(kind >= 1 && kind <= 3) << kind;  // three colours below 7000 points
  }
  // Two rows lower over 0.9 s at one unit a second.
  run->Step(30);
  EXPECT_GT(gc->moveParent->localPosition().y, -0.9f);
  run->Step(40);
  EXPECT_NEAR(gc->moveParent->localPosition().y, -0.9f, 1e-5f);
}

// The new pair of rows carries the gimmick the score has earned, in the colours it allows.
TEST_F(CycleBoardScene, NewRowsCarryTheirGimmickCell) {
  using BT = Bubble::BubbleType;
  gc->score = 9000;
  gc->cycleAddStart = true;
  ASSERT_TRUE(run->StepUntil(60 * 15, [&] { return Rows() == 8; }));
  int bursts = 0, highest = 0;
  for (int y = 0; y < 2; ++y) {
    for (const auto& ref : gc->bubbleList[static_cast<size_t>(y)]) {
      if (ref->bubbleType == BT::BreakSideAll) {
        ++bursts;
        EXPECT_NE(ref->normalEffect1.get(), nullptr) << "the gimmick shows its idle effect";
      } else {
        highest = std::max(highest, static_cast<int>(ref->bubbleType));
      }
    }
  }
  EXPECT_EQ(bursts, 1);
  EXPECT_EQ(highest, 4) << "four colours from 7000 points";
  EXPECT_EQ(gc->gimmickSteps.addLineBreakScore, 18000);
  EXPECT_EQ(gc->gimmickSteps.addAroundBreakScore, 7000);
}

TEST_F(CycleBoardScene, PauseMidShakeFreezesTheBoardWhereItIs) {
  gc->cycleAddStart = true;
  ASSERT_TRUE(run->StepUntil(60 * 13, [&] { return gc->addRunning; }));
  run->Step(5);
  const float x = Holder().localPosition().x;
  const float shaken = gc->cycleAddBubbleShafulTimer;
  gc->pauseCycleDialog->SetActive(true);
  run->Step(120);
  EXPECT_FLOAT_EQ(Holder().localPosition().x, x);
  EXPECT_FLOAT_EQ(gc->cycleAddBubbleShafulTimer, shaken);
  EXPECT_EQ(Rows(), 6);
  gc->pauseCycleDialog->SetActive(false);
  ASSERT_TRUE(run->StepUntil(120, [&] { return Rows() == 8; }));
}

TEST_F(CycleBoardScene, AnEmptiedBoardScoresTheBonusAndRefillsAtOnce) {
  gc->cycleAddStart = true;
  run->Step();
  const int score = gc->score;
  HideAllCells();
  run->Step();
  EXPECT_EQ(gc->score, score + 2000);
  EXPECT_EQ(Rows(), 8) << "the add skips its shake";
  EXPECT_TRUE(gc->allDeleteImage && !gc->allDeleteImage->activeSelf());
  run->Step(5);
  EXPECT_EQ(gc->score, score + 2000) << "the new rows end the bonus";
}

TEST_F(CycleBoardScene, OwedRowsRepeatTheBonusUntilAnAddBuildsRows) {
  gc->cycleAddStart = true;
  gc->cycleContinueLine = 4;
  run->Step();
  const int score = gc->score;
  HideAllCells();
  run->Step(3);
  EXPECT_EQ(gc->score, score + 3 * 2000);
  EXPECT_EQ(gc->cycleContinueLine, 0);
  EXPECT_EQ(Rows(), 8);
  run->Step(3);
  EXPECT_EQ(gc->score, score + 3 * 2000);
}

TEST_F(CycleBoardScene, ThePinchWarnsThreeRowsAboveTheEndLineWhichFailsThePlay) {
  gc->cycleAddStart = true;
  run->Step();
  EXPECT_FALSE(gc->pinchObj->activeSelf());
  const float line = gc->underLine->position().y;
  float lowest = 1e9f;
  for (const auto& row : gc->bubbleList) {
    for (const auto& ref : row) lowest = std::min(lowest, ref->transform().position().y);
  }
  // Just inside the warning band, then just past the line.
  const engine::Vector3 at = gc->moveParent->localPosition();
  gc->moveParent->localPosition({at.x, at.y + (line + 3 * 0.45f - 0.01f) - lowest, at.z});
  gc->LineOverChack();
  EXPECT_TRUE(gc->pinchObj->activeSelf());
  EXPECT_FALSE(GameController::GameOverFlg);
  gc->moveParent->localPosition({at.x, at.y + (line + 3 * 0.45f + 0.01f) - lowest, at.z});
  gc->LineOverChack();
  EXPECT_FALSE(gc->pinchObj->activeSelf());
  gc->moveParent->localPosition({at.x, at.y + (line - 0.01f) - lowest, at.z});
  gc->LineOverChack();
  EXPECT_TRUE(GameController::GameOverFlg);
  EXPECT_FALSE(gc->cycleAddFlag);
  ASSERT_TRUE(run->StepUntil(200, [&] { return gc->continueDialog->activeSelf(); }));
  GameController::GameOverFlg = false;
}

TEST_F(CycleBoardScene, WithNoCellShownNeitherPinchNorFailure) {
  HideAllCells();
  gc->moveParent->localPosition({0, -50, 0});
  gc->LineOverChack();
  EXPECT_FALSE(gc->pinchObj->activeSelf());
  EXPECT_FALSE(GameController::GameOverFlg);
}

TEST_F(CycleBoardScene, AContinueRaisesFourRowsThatTheNextTwoAddsLowerAgain) {
  gc->cycleAddStart = true;
  ASSERT_TRUE(run->StepUntil(60 * 30, [&] { return gc->cycleAddLine == 4 && !gc->addRunning; }));
  ASSERT_TRUE(run->StepUntil(120, [&] { return gc->moveParent->localPosition().y <= -1.8f + 1e-5f; }));
  gc->CycleContinueRaise();
  run->Step();
  EXPECT_FLOAT_EQ(gc->moveParent->localPosition().y, 0) << "raised at once";
  EXPECT_FLOAT_EQ(gc->cycleAddTime, 12);
  // The timer waits for the next shot.
  run->Step(60 * 15);
  EXPECT_EQ(Rows(), 10);
  gc->cycleAddStart = true;
  ASSERT_TRUE(run->StepUntil(60 * 30, [&] { return gc->cycleContinueLine == 0 && !gc->addRunning; }));
  EXPECT_EQ(Rows(), 10) << "owed rows are paid off without new rows";
  ASSERT_TRUE(run->StepUntil(120, [&] { return gc->moveParent->localPosition().y <= -1.8f + 1e-5f; }));
  ASSERT_TRUE(run->StepUntil(60 * 15, [&] { return Rows() == 12; }));
}

}  // namespace
