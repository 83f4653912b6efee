// The two cats' motion requests and transition codes, their machines reacting to the
// codes on the running play scene, and the landing wobble.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "puzzle/cat_animation.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

using engine::Vector3;
using M1 = GameController::Cat1Motion;
using M2 = GameController::Cat2Motion;

namespace {

constexpr int kNormalStage = 1;
constexpr int kRotatingStage = 4;

// Two rows of cells with a gap at (5, 0) and (4, 1) .. (5, 1) so a landing has empty and
// occupied neighbours.
const std::string kTwoRows =
    Row(11, {{5, "0"}}, "1") + ";" + Row(10, {{4, "0"}, {5, "0"}}, "2") + ";" + Row(11, {}) + ";" + Row(10, {});

std::string RotatingArm() {
  std::string map;
  for (int y = 0; y < 21; ++y) {
    if (y > 0) map += ";";
    if (y == 10) {
      map += Row(21, {{10, "a"}, {11, "1"}, {12, "2"}, {13, "1"}});
    } else if (y == 9 || y == 11) {
      map += Row(20, {{10, "3"}});
    } else {
      map += Row(y % 2 == 0 ? 21 : 20, {});
    }
  }
  return map;
}

std::string_view StateName(const engine::Animator& a, const std::vector<std::string_view>& names) {
  const engine::AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  for (std::string_view n : names) {
    if (info.IsName(n)) return n;
  }
  return "?";
}

const std::vector<std::string_view> kCat1 = {CatAnimation::kCat1Normal, CatAnimation::kCat1Aim,
                                             CatAnimation::kCat1Throw, CatAnimation::kCat1Finish};
const std::vector<std::string_view> kCat2 = {CatAnimation::kCat2Normal, CatAnimation::kCat2Shuffle};

class CatScene : public PlaySceneTest {
 public:
  void Open(int stage, const std::string& map) {
    UseMap(stage, map);
    game_fixture::OpenGameScene(run, stage);
    WaitUntilAimable();
  }
  engine::Animator& Cat1() { return *gc->cat1MotionAnimator; }
  engine::Animator& Cat2() { return *gc->cat2MotionAnimator; }
  // Puts a cat into `state` with `code` as the last value written, and a stray value in the
  // machine's parameter, so a request that writes nothing shows.
  void Put(engine::Animator& a, std::string_view state, int& number, int code) {
    a.Play(state, 0, 0);
    run->Step();
    ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName(state));
    number = code;
    a.SetInteger("Motion", 42);
  }
  Vector3 Shooter() const { return gc->shootBubble->transform().position(); }
};

// ---- codes ----

struct Cat1Case {
  std::string_view from;
  int before;  // the code last written
  M1 wanted;
  int written;  // the machine's "Motion" afterwards (42: nothing written)
};

class Cat1Codes : public CatScene, public ::testing::WithParamInterface<Cat1Case> {};

TEST_P(Cat1Codes, RequestWritesTheCodeForTheStateAndMotion) {
  const Cat1Case c = GetParam();
  Open(kNormalStage, kTwoRows);
  Put(Cat1(), c.from, gc->cat1MotionNumber, c.before);
  gc->Cat1MotionSet(c.wanted);
  EXPECT_EQ(Cat1().GetInteger("Motion"), c.written);
  if (c.written != 42) {
    EXPECT_EQ(gc->cat1MotionNumber, c.written);
    EXPECT_EQ(gc->nowCat1Motion, c.wanted);
  } else {
    EXPECT_EQ(gc->cat1MotionNumber, c.before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cat1Codes,
    ::testing::Values(Cat1Case{CatAnimation::kCat1Normal, 3, M1::Aim, 1},
                      Cat1Case{CatAnimation::kCat1Normal, 3, M1::Throw, 6},
                      Cat1Case{CatAnimation::kCat1Normal, 3, M1::Finish, 7},
                      Cat1Case{CatAnimation::kCat1Aim, 1, M1::Throw, 2},
                      Cat1Case{CatAnimation::kCat1Aim, 1, M1::Normal, 4},
                      Cat1Case{CatAnimation::kCat1Throw, 2, M1::Normal, 3},
                      Cat1Case{CatAnimation::kCat1Throw, 2, M1::Aim, 5},
                      // already there: nothing is written
                      Cat1Case{CatAnimation::kCat1Aim, 1, M1::Aim, 42},
                      Cat1Case{CatAnimation::kCat1Normal, 4, M1::Normal, 42},
                      // no way to the cheer from aiming or throwing: the old code again
                      Cat1Case{CatAnimation::kCat1Aim, 1, M1::Finish, 1},
                      Cat1Case{CatAnimation::kCat1Throw, 2, M1::Finish, 2}));

TEST_F(CatScene, SecondCatCodesTradeFromRestAndRestFromShuffle) {
  Open(kNormalStage, kTwoRows);
  Put(Cat2(), CatAnimation::kCat2Normal, gc->cat2MotionNumber, 2);
  gc->Cat2MotionSet(M2::Trade);
  EXPECT_EQ(Cat2().GetInteger("Motion"), 1);
  Put(Cat2(), CatAnimation::kCat2Shuffle, gc->cat2MotionNumber, 1);
  gc->Cat2MotionSet(M2::Trade);
  EXPECT_EQ(Cat2().GetInteger("Motion"), 42);
  gc->Cat2MotionSet(M2::Normal);
  EXPECT_EQ(Cat2().GetInteger("Motion"), 2);
}

// ---- the machines and the per-frame checks ----

TEST_F(CatScene, ThrowFromRestGoesByTheAimThenTwoThenRestsWithThree) {
  Open(kNormalStage, kTwoRows);
  ASSERT_EQ(StateName(Cat1(), kCat1), CatAnimation::kCat1Normal);
  gc->Cat1MotionSet(M1::Throw);
  EXPECT_EQ(gc->cat1MotionNumber, 6);
  std::vector<std::string_view> seen;
  std::vector<int> codes;
  for (int i = 0; i < 60; ++i) {
    run->Step();
    const std::string_view s = StateName(Cat1(), kCat1);
    if (seen.empty() || seen.back() != s) {
      seen.push_back(s);
      codes.push_back(gc->cat1MotionNumber);
    }
  }
  const std::vector<std::string_view> want = {CatAnimation::kCat1Aim, CatAnimation::kCat1Throw,
                                              CatAnimation::kCat1Normal};
  EXPECT_EQ(seen, want);
  // The aim is reached on 6; the next frame's check turns it into 2.
  EXPECT_EQ(codes, (std::vector<int>{6, 2, 3}));
}

TEST_F(CatScene, AimedShotThrowsAndAPressWithoutAShotRestsTheCat) {
  Open(kNormalStage, kTwoRows);
  const Vector3 press = Shooter() + Vector3{0, 0.5f, 0};
  const Vector3 still = Shooter() + Vector3{0, 0.1f, 0};
  // A press that never arms the aim: the cat aims while it is held, then rests on code 4.
  input().Press(Screen(still));
  run->Step(3);
  EXPECT_EQ(StateName(Cat1(), kCat1), CatAnimation::kCat1Aim);
  input().Release(Screen(still));
  run->Step(2);
  EXPECT_EQ(gc->cat1MotionNumber, 4);
  EXPECT_EQ(StateName(Cat1(), kCat1), CatAnimation::kCat1Normal);
  ASSERT_FALSE(gc->shootFlg);

  // An armed aim released: the throw, then rest once it has played through.
  ASSERT_TRUE(run->StepUntil(60, [&] { return gc->shootChangeTimer < 0; }));
  input().Press(Screen(press));
  run->Step();
  input().Move(Screen({0, 2, 0}));
  run->Step(3);
  input().Release(Screen({0, 2, 0}));
  run->Step(2);
  EXPECT_EQ(gc->cat1MotionNumber, 2);
  EXPECT_EQ(StateName(Cat1(), kCat1), CatAnimation::kCat1Throw);
  EXPECT_TRUE(run->StepUntil(60, [&] { return StateName(Cat1(), kCat1) == CatAnimation::kCat1Normal; }));
  EXPECT_EQ(gc->cat1MotionNumber, 3);
}

TEST_F(CatScene, AimRestsWhenThePlayEndsWhileHeld) {
  Open(kNormalStage, kTwoRows);
  gc->tapFlg = true;  // the finger stays down
  gc->Cat1MotionSet(M1::Aim);
  run->Step(3);
  ASSERT_EQ(StateName(Cat1(), kCat1), CatAnimation::kCat1Aim);
  GameController::GameOverFlg = true;
  run->Step(2);
  EXPECT_EQ(gc->cat1MotionNumber, 4);
  EXPECT_EQ(StateName(Cat1(), kCat1), CatAnimation::kCat1Normal);
}

TEST_F(CatScene, HelperTradesOnASwapAndOnEveryDealButTheFirst) {
  Open(kNormalStage, kTwoRows);
  // The play's first deal has been made: no hand-over asked for.
  EXPECT_EQ(gc->cat2MotionNumber, 0);
  EXPECT_EQ(StateName(Cat2(), kCat2), CatAnimation::kCat2Normal);
  gc->ShootChangeButton();
  run->Step(2);
  EXPECT_EQ(StateName(Cat2(), kCat2), CatAnimation::kCat2Shuffle);
  EXPECT_TRUE(run->StepUntil(60, [&] { return StateName(Cat2(), kCat2) == CatAnimation::kCat2Normal; }));
  EXPECT_EQ(gc->cat2MotionNumber, 2);
  gc->CreateShoot(false);
  run->Step(2);
  EXPECT_EQ(StateName(Cat2(), kCat2), CatAnimation::kCat2Shuffle);
}

// ---- the landing wobble ----

bool Wobbling(const Bubble* b) { return b != nullptr && b->animator && b->animator->enabled(); }

TEST_F(CatScene, LandingWobblesTheCellAndItsOccupiedNeighbours) {
  Open(kNormalStage, kTwoRows);
  for (const auto& row : gc->bubbleList) {
    for (const auto& ref : row) ASSERT_FALSE(Wobbling(ref.get()));
  }
  // (4, 0): neighbours (3, 0), (5, 0) empty, (3, 1) and (4, 1) empty on the odd row below.
  gc->AnimationSet(4, 0);
  std::vector<std::pair<int, int>> on;
  for (int y = 0; y < static_cast<int>(gc->bubbleList.size()); ++y) {
    for (int x = 0; x < static_cast<int>(gc->bubbleList[static_cast<size_t>(y)].size()); ++x) {
      if (Wobbling(gc->CellAt(x, y))) on.emplace_back(x, y);
    }
  }
  EXPECT_EQ(on, (std::vector<std::pair<int, int>>{{3, 0}, {4, 0}, {3, 1}}));

  // The picture squashes and comes back to its rest size.
  engine::Transform* pic = gc->CellAt(4, 0)->transform().Find("Picture");
  ASSERT_NE(pic, nullptr);
  const float rest = pic->localScale().x;
  run->Step(4);
  EXPECT_GT(std::abs(pic->localScale().x - rest), 0.02f);
  run->Step(40);
  EXPECT_NEAR(pic->localScale().x, rest, 1e-3f);

  // A landing on an empty slot wobbles nothing.
  gc->AnimationSet(5, 1);
  EXPECT_FALSE(Wobbling(gc->CellAt(6, 1)));
}

// A knocked cell slides toward where it was pushed and back onto its slot, frame by frame,
// while the cells at rest beside it stay where they are.
TEST_F(CatScene, AKnockedCellSlidesOutAndBackOntoItsSlotWhileItsNeighboursStay) {
  Open(kNormalStage, kTwoRows);
  Bubble* knocked = gc->CellAt(4, 0);
  Bubble* still = gc->CellAt(3, 0);
  ASSERT_TRUE(knocked != nullptr && still != nullptr && !knocked->noneFlg && !still->noneFlg);
  const engine::Vector3 slot = knocked->transform().localPosition();
  const engine::Vector3 beside = still->transform().localPosition();
  const engine::Vector3 pushed = slot + engine::Vector3{0.06f, 0, 0};
  knocked->HitMoveSet(pushed, 1);
  float furthest = 0;
  ASSERT_TRUE(run->StepUntil(120, [&] {
    furthest = std::max(furthest, knocked->transform().localPosition().x - slot.x);
    return !knocked->HitMoving();
  }));
  EXPECT_GT(furthest, 0.04f) << "it went out toward the push";
  EXPECT_EQ(knocked->transform().localPosition(), slot) << "and came back onto its slot exactly";
  EXPECT_EQ(still->transform().localPosition(), beside);
}

TEST_F(CatScene, LandingBesideTheRotatingHubNeverWobblesTheHub) {
  Open(kRotatingStage, RotatingArm());
  Bubble* hub = gc->rotateParentBubble.get();
  ASSERT_NE(hub, nullptr);
  gc->AnimationSet(11, 10);
  EXPECT_TRUE(Wobbling(gc->CellAt(11, 10)));
  EXPECT_TRUE(Wobbling(gc->CellAt(12, 10)));
  EXPECT_FALSE(Wobbling(hub));
  gc->AnimationSet(10, 9);
  EXPECT_TRUE(Wobbling(gc->CellAt(10, 9)));
  EXPECT_FALSE(Wobbling(hub));
}

}  // namespace
