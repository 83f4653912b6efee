// The turn's play-out on the scene, frame by frame: erased cells pop one every 0.1 s of
// real time, the first at once, whatever the time scale; records that pop nothing still
// take their tick; falling cells burst and go back to their pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/play_scene_test.h"

using BT = Bubble::BubbleType;

namespace {

class EffectsScene : public PlaySceneTest {
 public:
  void TearDown() override {
    engine::Time::timeScale(1);
    PlaySceneTest::TearDown();
  }

  // Frames of 1/50 s, so the effects' times fall on whole frames.
  void Open(const std::string& map) { OpenAtFiftyFrames(8, map); }


  int Shown(const std::vector<BoardSlot>& slots) const {
    int n = 0;
    for (const BoardSlot& s : slots) n += gc->CellAt(s.x, s.y)->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
};

struct PaceCase {
  const char* name;
  float timeScale;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PopPace : public EffectsScene, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PopPace, SevenErasedCellsPopOverSixTenthsOfASecondTheFirstAtOnce) {
  Open("1.1.1.1.1.1.0.0.0.0.c2;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  const std::vector<BoardSlot> group = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  Land(6, 0, BT::Green);
  ASSERT_EQ(gc->eraseBubbleList.size(), 7u);
  engine::Time::timeScale(GetParam().timeScale);
  run->Step();
  EXPECT_EQ(Shown(group), 6) << "the first pops in the first frame";
  EXPECT_FALSE(gc->CellAt(6, 0)->gameObject().activeSelf()) << "nearest the landing first";
  // Each further tick of 0.1 s (5 frames) pops one more.
  for (int popped = 2; popped <= 7; ++popped) {
    run->Step(4);
    EXPECT_EQ(Shown(group), 7 - popped + 1) << "not before its tick, pop " << popped;
    run->Step();
    EXPECT_EQ(Shown(group), 7 - popped) << "pop " << popped;
  }
  EXPECT_TRUE(gc->eraseBubbleList.empty());
}

INSTANTIATE_TEST_SUITE_P(TimeScales, PopPace,
                         ::testing::Values(PaceCase{"NormalTime", 1}, PaceCase{"SlowedTime", 0.25f}));

TEST_F(EffectsScene, ACountedTargetRaisesTheShownCounterWhenItsIconArrives) {
  // Two green colour targets; the one in the group pops, the other keeps the stage going.
  Open("c1.1.0.0.0.0.0.0.0.c1;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  ASSERT_EQ(gc->clearColorMax, 2);
  Land(2, 0, BT::Green);
  ASSERT_TRUE(run->StepUntil(100, [&] { return gc->eraseBubbleList.empty(); }));
  EXPECT_EQ(gc->clearColorCount, 1) << "counted by the turn";
  EXPECT_EQ(gc->clearColorNow, 0) << "shown only when the icon arrives";
  engine::GameObject* icon = engine::GameObject::Find("TargetFlyIcon");
  ASSERT_NE(icon, nullptr);
  const engine::Vector3 start = icon->transform().position();
  run->StepSeconds(0.4f);
  EXPECT_EQ(engine::Vector3::Distance(icon->transform().position(), start), 0) << "it stands first";
  ASSERT_TRUE(run->StepUntil(200, [&] { return gc->clearColorNow == 1; }));
  run->Step();
  EXPECT_EQ(gc->clearNumText->text(), "1/2");
  EXPECT_EQ(engine::GameObject::Find("TargetFlyIcon"), nullptr) << "gone once it arrived";
}

TEST_F(EffectsScene, RecordsOfASmallGroupPopNothingButTakeOneTickEach) {
  Open("1.0.0.0.0.0.0.0.0.0.c2;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  Land(1, 0, BT::Green);
  ASSERT_EQ(gc->eraseBubbleList.size(), 2u) << "the landed cell and the one it joined";
  run->Step();
  EXPECT_EQ(gc->eraseBubbleList.size(), 1u);
  EXPECT_TRUE(gc->CellAt(0, 0)->gameObject().activeSelf());
  EXPECT_TRUE(gc->CellAt(1, 0)->gameObject().activeSelf());
  run->Step(4);
  EXPECT_EQ(gc->eraseBubbleList.size(), 1u);
  run->Step();
  EXPECT_TRUE(gc->eraseBubbleList.empty());
  EXPECT_EQ(gc->CellAt(0, 0)->noneFlg, false);
}

TEST_F(EffectsScene, FallingCellsBurstBelowTheBoardAndReturnToTheirPool) {
  Open("1.1.0.0.0.0.0.0.0.0.c2;0.2;0.2.2;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  const size_t pool = gc->fallPool.size();
  ASSERT_GT(pool, 0u);
  Land(2, 0, BT::Green);
  EXPECT_EQ(gc->dropBubbleList.size(), 3u);
  EXPECT_EQ(gc->fallPool.size(), pool - 3) << "the falling cells come from the pool";
  ASSERT_TRUE(run->StepUntil(600, [&] {
    for (const auto& c : gc->dropBubbleList) {
      if (c) return false;
    }
    return true;
  }));
  EXPECT_EQ(gc->fallPool.size(), pool);
  EXPECT_EQ(gc->score, 600);
}

// A fall bigger than the popups made in advance still shows a "100" for every burst, each
// where its cell burst; once hidden again they serve the turn's later pops.
TEST_F(EffectsScene, EveryBurstShowsItsOwnPopupAndHiddenPopupsServeAgain) {
  // A red row and column hold 67 yellows; a red landing at the column's foot drops them all.
  std::string map;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < (y % 2 == 0 ? 11 : 10); ++x) {
      if (x > 0) map += ".";
      map += y == 0 || x == 0 ? (y == 7 ? "0" : "3") : "2";
    }
    if (y < 7) map += ";";
  }
  Open(map);
  auto shown = [&] {
    std::vector<engine::Vector3> at;
    for (const auto& p : gc->pointPopupPool) {
      if (p && p->activeSelf()) at.push_back(p->transform().position());
    }
    return at;
  };
  ASSERT_TRUE(shown().empty());
  Land(0, 7, BT::Red);
  std::vector<engine::Vector3> falls;
  for (auto& c : gc->dropBubbleList) {
    if (!c) continue;
    // Far below the board, so every one bursts in the next frame, where it is.
    c->transform().position({c->transform().position().x, -20, 0});
    falls.push_back(c->transform().position());
  }
  ASSERT_GT(falls.size(), 60u);
  run->Step();
  const std::vector<engine::Vector3> popups = shown();
  ASSERT_EQ(popups.size(), falls.size() + 1) << "one per burst and the landing's first pop";
  for (const engine::Vector3& f : falls) {
    const bool found = std::any_of(popups.begin(), popups.end(), [&](const engine::Vector3& p) {
      return std::abs(p.x - f.x * 1.01f) < 0.1f && std::abs(p.y - f.y * 1.01f) < 0.5f;
    });
    EXPECT_TRUE(found) << "no popup at the burst at x " << f.x;
  }
  // The turn's later pops, one every 0.1 s, come after the bursts' popups have gone.
  run->StepSeconds(0.7f);
  ASSERT_GE(gc->eraseBubbleList.size(), 5u);
  const size_t made = gc->pointPopupPool.size();
  ASSERT_TRUE(run->StepUntil(200, [&] { return gc->eraseBubbleList.empty(); }));
  run->StepSeconds(1);
  EXPECT_TRUE(shown().empty()) << "every popup hides after its time";
  EXPECT_EQ(gc->pointPopupPool.size(), made) << "the later pops took popups that had hidden";
}

TEST_F(EffectsScene, BoardScrollsToItsNewLowestRowAtItsRowCountsPace) {
  // A column of yellows hangs from the reds of row 0; the red shot drops all 13 rows.
  std::string map = "3.3.0.0.0.0.0.0.0.0.c2";
  for (int y = 1; y < 14; ++y) map += y % 2 == 1 ? ";2.0.0.0.0.0.0.0.0.0" : ";2.0.0.0.0.0.0.0.0.0.0";
  Open(map);
  engine::Transform* holder = gc->moveParent.get();
  ASSERT_NE(holder, nullptr);
  EXPECT_NEAR(holder->localPosition().y, (14 - 9) * 0.45f, 1e-4f) << "the opening scroll's rest";
  Land(2, 0, BT::Red);
  EXPECT_EQ(gc->positionCount, 1);
  EXPECT_NEAR(gc->moNextPosition.y, (1 - 9) * 0.45f, 1e-4f);
  // The board keeps still while the pops and falls play, then goes down at 14 × 5 / 30 a
  // second and stops at the top.
  ASSERT_TRUE(run->StepUntil(600, [&] { return holder->localPosition().y < (14 - 9) * 0.45f - 1e-3f; }));
  const float before = holder->localPosition().y;
  run->Step();
  EXPECT_NEAR(before - holder->localPosition().y, 14 * 5.0f / 30 / 50, 1e-4f);
  ASSERT_TRUE(run->StepUntil(600, [&] { return holder->localPosition().y <= 0; }));
  EXPECT_EQ(holder->localPosition().y, 0);
}

// The cells around a landing are pushed away from it, the first ring further than the
// second, and come back to their slots.
TEST_F(EffectsScene, CellsAroundALandingWobbleAwayAndBack) {
  Open("2.0.4.5.1.0.0.0.0.0.c2;3.4.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  Bubble* first = gc->CellAt(2, 0);   // next to the landing at (1, 0)
  Bubble* second = gc->CellAt(3, 0);  // one further
  const engine::Vector3 firstRest = first->transform().localPosition();
  const engine::Vector3 secondRest = second->transform().localPosition();
  Land(1, 0, BT::Red);
  float firstMost = 0, secondMost = 0;
  for (int i = 0; i < 30; ++i) {
    run->Step();
    firstMost = std::max(firstMost, first->transform().localPosition().x - firstRest.x);
    secondMost = std::max(secondMost, second->transform().localPosition().x - secondRest.x);
  }
  EXPECT_NEAR(firstMost, 1 / (20 * 0.51f), 0.01f) << "pushed along the line from the landing";
  EXPECT_GT(secondMost, 0.01f);
  EXPECT_LT(secondMost, firstMost);
  EXPECT_FALSE(first->HitMoving());
  EXPECT_EQ(first->transform().localPosition().x, firstRest.x);
  EXPECT_EQ(second->transform().localPosition().x, secondRest.x);
}

// The growth turns a marked cell that fell into a new hidden cell; the new cell takes the
// slot's place and the placeholder goes, as under a landing shot.
TEST_F(EffectsScene, HiddenCellTheGrowthMakesReplacesTheSlotsPlaceholder) {
  Open("1.1.1.1.1.0.0.0.0.0.0;0.@.@.0.0.0.0.0.0.0;0.@.j3.@.0.0.0.0.0.0.0;0.@.@.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  Land(3, 1, BT::Blue);
  engine::Ref<Bubble> marked;
  for (const auto& m : gc->clearGrowthNextBubbleList) {
    if (m) marked = m;
  }
  ASSERT_TRUE(marked) << "the target marked a cell";
  const int x = marked->PositionX;
  const int y = marked->PositionY;
  gc->EmptySlot(*marked);  // as a fall leaves it
  Land(8, 0, BT::Yellow);
  Bubble* now = gc->CellAt(x, y);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, marked.get());
  EXPECT_EQ(now->bubbleType, BT::Invisible);
  EXPECT_EQ(now->colorSubType, static_cast<int>(BT::Yellow)) << "the landed shot's colour";
  EXPECT_TRUE(now->gameObject().activeSelf());
  run->Step();
  EXPECT_FALSE(marked) << "the placeholder is destroyed";
}

}  // namespace
