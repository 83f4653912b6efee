// Scripted aims and shots on the "Game" scene (headless runner): the aim guide, the landing
// prediction, the flight and its landings, on boards written for each case.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/laser_manager.h"
#include "puzzle/shoot_bubble.h"
#include "puzzle/shoot_line.h"
#include "stagedata/stage_data.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

using BT = Bubble::BubbleType;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kNormalStage = 1;
constexpr int kRotatingStage = 4;

// Normal boards (rows of 11 and 10).
const std::string kFullRowOverEmptyRow = Row(11, {}, "1") + ";" + Row(10, {});
const std::string kGapUnderCeiling = Row(11, {{4, "0"}, {5, "0"}, {6, "0"}}, "1") + ";" + Row(10, {});
const std::string kSingleRow = Row(11, {}, "1");

// The rotating board: a hub in the middle with an arm of cells to its right.
std::string RotatingArm() {
  std::string map;
  for (int y = 0; y < 21; ++y) {
    if (y > 0) map += ";";
    if (y == 10) {
      map += Row(21, {{10, "a"}, {11, "1"}, {12, "2"}, {13, "1"}, {14, "2"}, {15, "1"}});
    } else {
      map += Row(y % 2 == 0 ? 21 : 20, {});
    }
  }
  return map;
}

int Count(const std::vector<engine::Ref<Bubble>>& row) {
  int n = 0;
  for (const auto& r : row) n += !r->noneFlg ? 1 : 0;
  return n;
}

class AimScene : public PlaySceneTest {
 public:
  void Open(int stage, const std::string& map, bool pixels = false) {
    UseMap(stage, map);
    game_fixture::OpenGameScene(run, stage, pixels ? game_fixture::Offscreen : game_fixture::RendererSource{});
    WaitUntilAimable();
  }

  Vector3 Shooter() const { return gc->shootBubble->transform().position(); }
  engine::Transform& Pivot() const { return *gc->shootBubble->transform().parent(); }

  // Presses just above the shooter and drags the finger to `target` (a board point).
  void Aim(Vector3 target, Vector3 press = {0, 0, 0}) {
    const Vector3 at = press == Vector3{} ? Shooter() + Vector3{0, 0.5f, 0} : press;
    input().Press(Screen(at));
    run->Step();
    input().Move(Screen(target));
    run->Step(3);
  }
  void Release(Vector3 target) {
    input().Release(Screen(target));
    run->Step();
  }
  bool Landed(int frames = 400) {
    return run->StepUntil(frames, [&] { return !gc->shootFlg; });
  }
  int Occupied() const {
    int n = 0;
    for (const auto& row : gc->bubbleList) {
      for (const auto& ref : row) n += ref && !ref->noneFlg ? 1 : 0;
    }
    return n;
  }
  Vector3 SlotWorld(Vector2Int s) const {
    return gc->bubble->transform().parent()->TransformPoint(gc->SlotLocalPosition(s.x, s.y));
  }
  // Segment k's far end (it points along its up axis; its beam spans its length).
  Vector3 SegmentEnd(int k) const {
    const engine::GameObject* seg = gc->refLaserList[static_cast<size_t>(k)].get();
    const engine::Transform* beam = seg->transform().Find("Beam");
    const float length = beam->localPosition().y * 2;
    return seg->transform().position() + seg->transform().up() * length;
  }
};

// ---- scripted shots on the normal board ----

struct ShotCase {
  const char* name;
  std::string map;
  Vector3 target;  // where the finger is when released
  // Once the shot flies: forget the prediction (the landing must find its own cell).
  bool dropPrediction;
  // The cell the shot must end in; (-1, -1): the cell the aim predicted.
  Vector2Int landsAt;
  int rowsAfter;
  int wallBounces;
};

class AimShots : public AimScene, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(AimShots, ShotLandsInTheCellTheRulesGive) {
  const ShotCase& c = GetParam();
  Open(kNormalStage, c.map);
  const int before = Occupied();
  const int moves = gc->moves;
  Aim(c.target);
  ASSERT_TRUE(gc->shootCheck);
  ASSERT_TRUE(gc->yosokuBubble) << "the aim found something to land against";
  const Vector2Int predicted = gc->yosokuPos;
  EXPECT_TRUE(gc->yosokuObj->activeSelf());
  EXPECT_NEAR(Vector3::Distance(gc->yosokuObj->transform().position(), SlotWorld(predicted)), 0, 1e-3f)
      << "the marker sits on the predicted cell";
  const int kind = gc->shootBubbleTemp->intShootType;
  Release(c.target);
  ASSERT_TRUE(gc->shootFlg) << "the release fired";
  EXPECT_EQ(gc->moves, moves - 1);
  if (c.dropPrediction) gc->yosokuBubble = nullptr;
  int bounces = 0;
  ASSERT_TRUE(run->StepUntil(400, [&] {
    bounces = std::max(bounces, gc->reflectCount);
    return !gc->shootFlg;
  }));
  EXPECT_EQ(bounces, c.wallBounces);
  const Vector2Int want = c.landsAt.x < 0 ? predicted : c.landsAt;
  const Bubble* cell = gc->CellAt(want.x, want.y);
  ASSERT_NE(cell, nullptr) << "landed at (" << want.x << ", " << want.y << ")";
  EXPECT_FALSE(cell->noneFlg);
  EXPECT_EQ(static_cast<int>(cell->bubbleType), kind);
  EXPECT_EQ(Occupied(), before + 1);
  EXPECT_EQ(static_cast<int>(gc->bubbleList.size()), c.rowsAfter);
  EXPECT_EQ(gc->reflectCount, 0);
  // Every cell takes part in the aim again, and a new shot is loaded.
  for (const auto& row : gc->bubbleList) {
    for (const auto& ref : row) EXPECT_EQ(ref->gameObject().layer(), GameController::UILayer);
  }
  EXPECT_NE(gc->shootBubbleTemp.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Normal, AimShots,
    ::testing::Values(
        ShotCase{"StraightUpIntoAFreeSlot", kGapUnderCeiling, {0, 2, 0}, false, {5, 0}, 2, 0},
        ShotCase{"OneWallBounceIntoItsPredictedCell", kFullRowOverEmptyRow, {2.75f, 0, 0}, false, {-1, -1}, 2, 1},
        ShotCase{"StrikeOnTheLastRowAppendsARow", kSingleRow, {0.3f, 2, 0}, false, {-1, -1}, 2, 0},
        ShotCase{"CeilingWithoutPrediction", kGapUnderCeiling, {0, 2, 0}, true, {5, 0}, 2, 0}),
    [](const ::testing::TestParamInfo<ShotCase>& i) { return std::string(i.param.name); });

TEST_F(AimScene, StrikeOnTheLastRowLeavesTheRestOfTheNewRowEmpty) {
  Open(kNormalStage, kSingleRow);
  Aim({0.3f, 2, 0});
  const Vector2Int predicted = gc->yosokuPos;
  EXPECT_EQ(predicted.y, 1) << "a cell of the row not yet made";
  Release({0.3f, 2, 0});
  ASSERT_TRUE(Landed());
  ASSERT_EQ(gc->bubbleList.size(), 2u);
  const auto& row = gc->bubbleList[1];
  ASSERT_EQ(row.size(), 10u);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(row[static_cast<size_t>(x)]->noneFlg, x != predicted.x) << "column " << x;
    EXPECT_EQ(row[static_cast<size_t>(x)]->gameObject().activeSelf(), x == predicted.x) << "column " << x;
  }
}

// Without a prediction a strike on the last row opens a row below it and takes the column
// on the side of the struck cell the shot came from, kept inside the new row.
struct LastRowSideCase {
  const char* name;
  int struck;
  float side;  // the shot's x against the struck cell's centre
  int column;
};

class AimLastRowSide : public AimScene, public ::testing::WithParamInterface<LastRowSideCase> {};

TEST_P(AimLastRowSide, StrikeWithoutPredictionOpensARowOnTheShotsSide) {
  const LastRowSideCase& c = GetParam();
  Open(kNormalStage, kSingleRow);
  gc->yosokuBubble = nullptr;
  const Vector3 centre = gc->CellAt(c.struck, 0)->transform().position();
  gc->shootBubbleTemp->transform().position(centre + Vector3{c.side, -0.35f, 0});
  gc->HitBubble(c.struck, 0, false);
  ASSERT_EQ(gc->bubbleList.size(), 2u);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(gc->CellAt(x, 1)->noneFlg, x != c.column) << "column " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, AimLastRowSide,
                         ::testing::Values(LastRowSideCase{"RightOfTheMiddle", 5, 0.1f, 5},
                                           LastRowSideCase{"LeftOfTheMiddle", 5, -0.1f, 4},
                                           LastRowSideCase{"RightOfTheLastColumn", 10, 0.1f, 9},
                                           LastRowSideCase{"LeftOfTheFirstColumn", 0, -0.1f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AimScene, LandingWithoutPredictionTakesTheEmptySlotNearestTheShot) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  Aim({0.3f, 2, 0});
  Release({0.3f, 2, 0});
  gc->yosokuBubble = nullptr;
  Vector3 last;
  ASSERT_TRUE(run->StepUntil(300, [&] {
    if (gc->shootFlg && gc->shootBubbleTemp) last = gc->shootBubbleTemp->transform().position();
    return !gc->shootFlg;
  }));
  int placed = -1;
  for (int x = 0; x < 10; ++x) {
    if (!gc->CellAt(x, 1)->noneFlg) placed = x;
  }
  ASSERT_GE(placed, 0) << "the shot struck row 0 and hangs in row 1";
  EXPECT_EQ(gc->bubbleList.size(), 2u) << "row 0 is not the last row: no row is added";
  // The slot is the row's nearest to where the shot was on its last frame of flight.
  float best = 1e9f;
  int nearest = -1;
  for (int x = 0; x < 10; ++x) {
    const float d = Vector3::Distance(gc->CellAt(x, 1)->transform().position(), last);
    if (d < best) {
      best = d;
      nearest = x;
    }
  }
  EXPECT_LE(std::abs(placed - nearest), 1);
}

// ---- direct landings ----

struct TopCase {
  const char* name;
  int slot;
  Vector3 shotAt;
  Vector2Int want;
};

class AimCeiling : public AimScene, public ::testing::WithParamInterface<TopCase> {};

TEST_P(AimCeiling, CeilingLandingTakesItsSlotOrTheNearestEmptyOne) {
  const TopCase& c = GetParam();
  Open(kNormalStage, kGapUnderCeiling);
  gc->shootBubbleTemp->transform().position(c.shotAt);
  gc->HitTop(c.slot);
  const Bubble* cell = gc->CellAt(c.want.x, c.want.y);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->noneFlg);
  EXPECT_NEAR(Vector3::Distance(cell->transform().position(), SlotWorld(c.want)), 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Slots, AimCeiling,
                         ::testing::Values(TopCase{"Free", 5, {0, 4.2f, 0}, {5, 0}},
                                           // Slot 2 is taken: the empty slot nearest the shot.
                                           TopCase{"Occupied", 2, {-0.6f, 4.0f, 0}, {4, 0}},
                                           TopCase{"OccupiedNearRowBelow", 2, {-1.4f, 3.5f, 0}, {2, 1}}),
                         [](const ::testing::TestParamInfo<TopCase>& i) { return std::string(i.param.name); });

TEST_F(AimScene, ShotGrazingTheCeilingSlotBesideItsPredictionLandsWhereTheGuideShows) {
  Open(kNormalStage, kGapUnderCeiling);
  Aim({0, 2, 0});
  ASSERT_TRUE(gc->yosokuBubble);
  ASSERT_EQ(gc->yosokuPos.x, 5);
  ASSERT_EQ(gc->yosokuPos.y, 0);
  const Vector3 marker = gc->yosokuObj->transform().position();
  Release({0, 2, 0});
  ASSERT_TRUE(gc->shootFlg);
  // Put the flying shot against ceiling slot 4, still out of reach of the predicted cell.
  ShootBubble* shot = gc->shootBubbleTemp.get();
  const Vector3 at = SlotWorld({4, 0}) + Vector3{0.1f, 0.2f, 0};
  ASSERT_GT(Vector3::Distance(at, SlotWorld({5, 0})), 0.4f);
  shot->transform().position(at);
  shot->oldVec = at;
  ASSERT_TRUE(Landed());
  EXPECT_FALSE(gc->CellAt(5, 0)->noneFlg) << "the cell under the guide's marker";
  EXPECT_TRUE(gc->CellAt(4, 0)->noneFlg);
  EXPECT_NEAR(Vector3::Distance(gc->CellAt(5, 0)->transform().position(), marker), 0, 1e-3f);
}

TEST_F(AimScene, BoardWithoutEmptySlotGrowsARowInsteadOfOverwritingACell) {
  Open(kNormalStage, Row(11, {}, "1") + ";" + Row(10, {}, "2") + ";" + Row(11, {}, "1"));
  const int before = Occupied();
  gc->yosokuBubble = nullptr;
  gc->shootBubbleTemp->transform().position({0.1f, 3.2f, 0});
  gc->HitBubble(5, 1, false);
  EXPECT_EQ(Occupied(), before + 1) << "no bubble is lost";
  ASSERT_EQ(gc->bubbleList.size(), 4u);
  EXPECT_EQ(Count(gc->bubbleList[3]), 1);
}

// ---- the give-up ----

class AimGiveUp : public AimScene, public ::testing::WithParamInterface<bool> {};

TEST_P(AimGiveUp, EleventhReflectionGivesTheShotUpWithTheMoveSpentAndNoCell) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  const int before = Occupied();
  const int moves = gc->moves;
  Aim({0, 2, 0});
  Release({0, 2, 0});
  ASSERT_TRUE(gc->shootFlg);
  if (!GetParam()) gc->yosokuBubble = nullptr;
  run->Step();  // the launch force acts in this frame's fixed step
  // Sideways between the walls, far under the cells.
  gc->shootBubbleTemp->transform().position({0, -1, 0});
  gc->shootBubbleTemp->rigidBody->velocity({14.4f, 0, 0});
  int most = 0;
  ASSERT_TRUE(run->StepUntil(600, [&] {
    most = std::max(most, gc->reflectCount);
    return !gc->shootFlg;
  }));
  EXPECT_EQ(most, GameController::ReflectMax) << "the eleventh reflection ends the flight at once";
  EXPECT_EQ(Occupied(), before);
  EXPECT_EQ(gc->moves, moves - 1);
  EXPECT_EQ(gc->reflectCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Prediction, AimGiveUp, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Kept" : "Dropped"; });

TEST_F(AimScene, ShotPastTheWallIsPutBackOnItWithItsSpeedAcrossReversed) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  Aim({0, 2, 0});
  Release({0, 2, 0});
  ShootBubble* shot = gc->shootBubbleTemp.get();
  ASSERT_TRUE(shot->shootFlg);
  gc->reflectFlg = false;
  shot->transform().position({3.05f, 0.5f, 0});
  shot->rigidBody->velocity({6, 12, 0});
  gc->FrameCheck();
  EXPECT_FLOAT_EQ(shot->transform().position().x, 2.75f);
  EXPECT_FLOAT_EQ(shot->transform().position().y, 0.5f);
  EXPECT_FLOAT_EQ(shot->rigidBody->velocity().x, -6);
  EXPECT_FLOAT_EQ(shot->rigidBody->velocity().y, 12);
  EXPECT_EQ(gc->reflectCount, 1);
  // The cool-down ignores the wall for the next frames.
  shot->transform().position({3.0f, 0.6f, 0});
  gc->FrameCheck();
  EXPECT_FLOAT_EQ(shot->transform().position().x, 3.0f);
  EXPECT_EQ(gc->reflectCount, 1);
}

// ---- arming and the guide ----

struct ArmScene {
  const char* name;
  float pressAbove;  // the press, relative to the shooter's height
  float fingerAbove;
  bool armed;
  bool pointsAway;
};

class AimArming : public AimScene, public ::testing::WithParamInterface<ArmScene> {};

TEST_P(AimArming, ArmsBeyondThreeTenthsAndPullingBackAimsAway) {
  const ArmScene& c = GetParam();
  Open(kNormalStage, kFullRowOverEmptyRow);
  const Vector3 s = Shooter();
  const Vector3 finger = s + Vector3{0.4f, c.fingerAbove, 0};
  Aim(finger, s + Vector3{0, c.pressAbove, 0});
  EXPECT_TRUE(gc->tapFlg);
  EXPECT_EQ(gc->shootCheck, c.armed);
  EXPECT_EQ(gc->laserParent->activeSelf(), c.armed) << "the laser shows only while armed";
  if (c.armed) {
    const float along = Vector3::Dot(Pivot().up(), (finger - s).normalized());
    EXPECT_NEAR(along, c.pointsAway ? -1.0f : 1.0f, 1e-3f);
  }
  input().Release(Screen(finger));
  run->Step();
  EXPECT_FALSE(gc->tapFlg);
  EXPECT_EQ(gc->shootFlg, c.armed) << "only an armed release fires";
}

INSTANTIATE_TEST_SUITE_P(Presses, AimArming,
                         ::testing::Values(ArmScene{"AboveAt031", 0.5f, 0.31f, true, false},
                                           ArmScene{"AboveAt029", 0.5f, 0.29f, false, false},
                                           ArmScene{"AboveDraggedBelow", 0.5f, -0.6f, false, false},
                                           ArmScene{"PulledBack035", -0.2f, -0.35f, true, true},
                                           ArmScene{"PulledBack029", -0.2f, -0.29f, false, true}),
                         [](const ::testing::TestParamInfo<ArmScene>& i) { return std::string(i.param.name); });

TEST_F(AimScene, ReleaseWhileTheSwapTimerRunsDoesNotFire) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  Aim({0, 2, 0});
  ASSERT_TRUE(gc->shootCheck);
  gc->shootChangeTimer = 0.5f;
  Release({0, 2, 0});
  EXPECT_FALSE(gc->shootFlg);
  EXPECT_FALSE(gc->tapFlg);
}

TEST_F(AimScene, WallAimDrawsMirroredDotsAndLaserContactsJustBeyondTheWall) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  Aim({-2.75f, -0.5f, 0});
  ASSERT_TRUE(gc->shootCheck);
  for (auto* chain : {&gc->shootLineDummy4List, &gc->shootLineDummy3List, &gc->shootLineDummy2List,
                      &gc->shootLineDummy1List, &gc->shootLineDummyList, &gc->shootLineSpriteRendererList}) {
    EXPECT_EQ(chain->size(), 120u);
  }
  // The shown dots run from the first one without a gap, all inside the walls, and stop
  // short of the cells.
  int shown = 0;
  bool gap = false;
  for (const auto& ref : gc->shootLineSpriteRendererList) {
    const ShootLine* dot = ref.get();
    if (dot->Shown()) {
      EXPECT_FALSE(gap) << "a shown dot after a hidden one";
      EXPECT_LE(std::fabs(dot->transform().position().x), 2.75f + 1e-4f);
      EXPECT_LT(dot->transform().position().y, 4.0f);
      ++shown;
    } else {
      gap = true;
    }
  }
  EXPECT_GT(shown, 10);
  EXPECT_GE(gc->nowLaserLineCount, 2);
  EXPECT_NEAR(SegmentEnd(0).x, -2.85f, 1e-3f) << "first contact just beyond the left wall";
  const Vector3 second = gc->refLaserList[1]->transform().position();
  EXPECT_NEAR(second.x, -2.8f, 1e-3f) << "the next segment starts just inside it";
  // ... on the same line as the first segment.
  const Vector3 s = Shooter();
  const Vector3 d1 = (SegmentEnd(0) - s).normalized();
  const Vector3 d2 = (second - s).normalized();
  EXPECT_NEAR(Vector3::Dot(d1, d2), 1.0f, 1e-4f);
  // The shot will land where the marker is.
  ASSERT_TRUE(gc->yosokuBubble);
  EXPECT_EQ(gc->yosokuPos.y, 1);
  EXPECT_NEAR(Vector3::Distance(gc->yosokuObj->transform().position(), SlotWorld(gc->yosokuPos)), 0, 1e-3f);
}

TEST_F(AimScene, StraightAimGivesOneSegmentShortenedToTheMarker) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  Aim({0.05f, 2, 0});
  ASSERT_TRUE(gc->yosokuBubble);
  EXPECT_EQ(gc->nowLaserLineCount, 1);
  EXPECT_NEAR(Vector3::Distance(SegmentEnd(0), gc->yosokuObj->transform().position()), 0, 1e-3f);
  EXPECT_EQ(gc->yosokuBubblePos.y, 0);
  EXPECT_EQ(gc->yosokuPos.y, 1);
}

TEST_F(AimScene, ChangingToTheAlmightyShotRemakesTheSegmentsInItsStyle) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  gc->shootBubbleTemp->intShootType = 2;
  Aim({2.75f, 0, 0});
  ASSERT_EQ(gc->laserManager->nowType, 1);
  ASSERT_FALSE(gc->refLaserList.empty());
  engine::Ref<engine::GameObject> old = gc->refLaserList[0];
  gc->shootBubbleTemp->almightyFlg = true;
  run->Step(2);
  EXPECT_EQ(gc->laserManager->nowType, LaserManager::StyleAlmighty);
  EXPECT_FALSE(old) << "the old style's segments are gone";
  EXPECT_TRUE(gc->laserManager->laserTypes[LaserManager::StyleAlmighty]->activeSelf());
  EXPECT_FALSE(gc->laserManager->laserTypes[1]->activeSelf());
}

struct NearCase {
  float dx;  // hit point across from the struck cell's centre
  int xT;
  Vector2Int want;
};

class AimNearXY : public AimScene, public ::testing::WithParamInterface<NearCase> {};

TEST_P(AimNearXY, LastRowStrikePredictsTheCellBelowOnTheHitSide) {
  const NearCase& c = GetParam();
  Open(kNormalStage, kSingleRow);
  const Vector3 centre = gc->CellAt(c.xT, 0)->transform().position();
  const Vector2Int got = gc->GetNearXY(centre + Vector3{c.dx, -0.25f, 0}, c.xT, 0);
  EXPECT_EQ(got.x, c.want.x);
  EXPECT_EQ(got.y, c.want.y);
  EXPECT_EQ(gc->generateX, c.want.x);
  EXPECT_EQ(gc->generateY, c.want.y);
}

INSTANTIATE_TEST_SUITE_P(Sides, AimNearXY,
                         ::testing::Values(NearCase{0.1f, 5, {5, 1}}, NearCase{-0.1f, 5, {4, 1}},
                                           NearCase{0.1f, 10, {9, 1}}, NearCase{-0.1f, 0, {0, 1}}));

TEST_F(AimScene, StrikeAboveTheLastRowPredictsTheNearestEmptySlotTiesGoingToTheEarlier) {
  Open(kNormalStage, kFullRowOverEmptyRow);
  // Straight under cell (5, 0), halfway between row-1 slots 4 and 5.
  const Vector3 a = gc->CellAt(4, 1)->transform().position();
  const Vector3 b = gc->CellAt(5, 1)->transform().position();
  const Vector3 mid = (a + b) / 2;
  const Vector2Int tie = gc->GetNearXY(mid, 5, 0);
  EXPECT_EQ(tie.x, 4);
  EXPECT_EQ(tie.y, 1);
  const Vector2Int right = gc->GetNearXY(mid + Vector3{0.01f, 0, 0}, 5, 0);
  EXPECT_EQ(right.x, 5);
}

// ---- the rotating board ----

TEST_F(AimScene, RotatingBoardStrikeTurnsTheBoard) {
  Open(kRotatingStage, RotatingArm());
  ASSERT_EQ(GameController::StageType, 1);
  Bubble* hub = gc->rotateParentBubble.get();
  ASSERT_NE(hub, nullptr);
  const float before = hub->transform().eulerAngles().z;
  const int occupied = Occupied();
  const Vector3 target = gc->CellAt(13, 10)->transform().position();
  Aim(target);
  ASSERT_TRUE(gc->yosokuBubble);
  Release(target);
  ASSERT_TRUE(Landed());
  EXPECT_EQ(Occupied(), occupied + 1);
  run->Step(10);
  float turned = std::fabs(hub->transform().eulerAngles().z - before);
  if (turned > 180) turned = 360 - turned;
  EXPECT_GT(turned, 0.5f) << "the strike set the board turning";
  EXPECT_NEAR(hub->transform().position().x, gc->rotateVecKeep.x, 1e-4f) << "about its fixed centre";
}

TEST_F(AimScene, RotatingBoardMirrorsAtTheTopWall) {
  Open(kRotatingStage, RotatingArm());
  Aim({0, 2, 0});
  Release({0, 2, 0});
  ShootBubble* shot = gc->shootBubbleTemp.get();
  gc->reflectFlg = false;
  shot->transform().position({0.2f, 4.5f, 0});
  shot->rigidBody->velocity({1, 14, 0});
  gc->FrameCheck();
  EXPECT_FLOAT_EQ(shot->transform().position().y, 4.4f);
  EXPECT_FLOAT_EQ(shot->rigidBody->velocity().y, -14);
  EXPECT_FLOAT_EQ(shot->rigidBody->velocity().x, 1);
}

TEST_F(AimScene, CellTurnedPastTheTopLimitLeavesTheBoardWithAnEraseRecord) {
  Open(kRotatingStage, RotatingArm());
  Bubble* hub = gc->rotateParentBubble.get();
  Bubble* arm = gc->CellAt(15, 10);
  ASSERT_FALSE(arm->noneFlg);
  gc->eraseBubbleList.clear();
  // Turn the arm's tip to y = 4.25 (it is 2.55 from the centre).
  const float radius = Vector3::Distance(arm->transform().position(), hub->transform().position());
  const float angle = std::asin((4.25f - hub->transform().position().y) / radius) * engine::kRad2Deg;
  hub->transform().rotation(engine::Quaternion::AngleAxis(angle, Vector3::forward()));
  hub->rigidBody->angularVelocity({0, 0, 0});
  run->Step();
  EXPECT_TRUE(arm->noneFlg);
  ASSERT_EQ(gc->eraseBubbleList.size(), 1u);
  const EraseBubble& e = gc->eraseBubbleList[0];
  EXPECT_EQ(e.x, 15);
  EXPECT_EQ(e.y, 10);
  EXPECT_EQ(e.bubbleType, static_cast<int>(BT::Green));
  EXPECT_EQ(e.textScore, 1) << "no point popup for a cell that leaves the area";
  EXPECT_NEAR(e.effectPosition.y, 4.25f, 0.02f);
  EXPECT_FALSE(gc->CellAt(14, 10)->noneFlg) << "the cells nearer the centre stay";
}

// ---- a look at the guide ----

TEST_F(AimScene, ScreenshotOfAnAimBouncingOffTheWall) {
  Open(kNormalStage, StageData::MapResource[kNormalStage], true);
  Aim({2.75f, -1.0f, 0});
  ASSERT_TRUE(gc->shootCheck);
  run->Step(2);
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  const std::string path = (std::filesystem::temp_directory_path() / "purrvale_aim_bounce.png").string();
  EXPECT_TRUE(render->SaveScreenshot(path));
}

// ---- the rotating board's flight ----

// First shots on the shipped rotating stages, by the aim's angle off straight up (negative
// to the left). A shot keeps its launch speed until it lands and the move ends: the board
// has no ceiling to come to rest against.
struct RotatingFlightCase {
  const char* name;
  int stage;
  float degrees;
};

class RotatingFlight : public AimScene, public ::testing::WithParamInterface<RotatingFlightCase> {};

TEST_P(RotatingFlight, ShotKeepsItsSpeedAndTheMoveEnds) {
  const RotatingFlightCase& c = GetParam();
  game_fixture::OpenGameScene(run, c.stage);
  WaitUntilAimable();
  ASSERT_EQ(GameController::StageType, 1);
  const float a = c.degrees * engine::kDeg2Rad;
  const Vector3 target = Shooter() + Vector3{std::sin(a), std::cos(a), 0} * 3;
  Aim(target);
  Release(target);
  ASSERT_TRUE(gc->shootFlg);
  ShootBubble* shot = gc->shootBubbleTemp.get();
  ASSERT_NE(shot, nullptr);
  run->Step(2);
  const float launch = shot->rigidBody->velocity().magnitude();
  ASSERT_GT(launch, 10);
  float slowest = launch;
  const bool landed = run->StepUntil(600, [&] {
    if (!gc->shootFlg) return true;
    if (const ShootBubble* s = gc->shootBubbleTemp.get(); s != nullptr && !s->hitFlg) {
      slowest = std::min(slowest, s->rigidBody->velocity().magnitude());
    }
    return false;
  });
  EXPECT_TRUE(landed) << "the move never ended";
  EXPECT_NEAR(slowest, launch, 0.05f * launch);
  EXPECT_EQ(gc->moves, StageData::DeathMoves - 1);
}

INSTANTIATE_TEST_SUITE_P(Aims, RotatingFlight,
                         ::testing::Values(RotatingFlightCase{"Stage4Left24", 4, -24},
                                           RotatingFlightCase{"Stage4Right24", 4, 24},
                                           RotatingFlightCase{"Stage4Straight", 4, 0},
                                           RotatingFlightCase{"Stage5Left24", 5, -24},
                                           RotatingFlightCase{"Stage9Left24", 9, -24},
                                           RotatingFlightCase{"Stage14Left24", 14, -24},
                                           RotatingFlightCase{"Stage131Left24", 131, -24},
                                           // slowed to a crawl along the ceiling before it struck a cell
                                           RotatingFlightCase{"Stage216Left31", 216, -31}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
