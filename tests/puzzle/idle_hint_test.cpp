// The idle hint on the play scene: when it is tried, which cells it highlights, and what
// the try does to the rotating board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

using Slots = std::set<std::pair<int, int>>;

namespace {

constexpr int kNormalStage = 1;
constexpr int kRotatingStage = 4;
constexpr int kRed = 3;

// Row 0 and row 1 as given, two empty rows under them.
std::string Board(const std::map<int, std::string>& row0, const std::map<int, std::string>& row1 = {}) {
  return Row(11, row0) + ";" + Row(10, row1) + ";" + Row(11, {}) + ";" + Row(10, {});
}

class IdleHint : public PlaySceneTest {
 public:
  void Open(int stage, const std::string& map) {
    UseMap(stage, map);
    game_fixture::OpenGameScene(run, stage);
    gc = GameSceneController();
    ASSERT_NE(gc, nullptr);
    // The hint looks for the loaded shot's kind; make it red whatever was dealt.
    ASSERT_NE(gc->shootBubbleTempNext.get(), nullptr);
    gc->shootBubbleTempNext->intShootType = kRed;
  }
  Slots Highlighted() const {
    Slots out;
    for (int y = 0; y < static_cast<int>(gc->bubbleList.size()); ++y) {
      for (int x = 0; x < static_cast<int>(gc->bubbleList[static_cast<size_t>(y)].size()); ++x) {
        const Bubble* b = gc->CellAt(x, y);
        if (b != nullptr && b->guideCheckedFlg) out.emplace(x, y);
      }
    }
    return out;
  }
  // Runs until the hint has been tried; the seconds of game time that took.
  float SecondsUntilTried() {
    const float from = engine::Time::time();
    EXPECT_TRUE(run->StepUntil(2000, [&] { return gc->guidedFlg; }));
    return engine::Time::time() - from;
  }
  int ActiveMarks() const {
    return static_cast<int>(std::count_if(gc->guideList.begin(), gc->guideList.end(),
                                          [](const auto& r) { return r && r->activeInHierarchy(); }));
  }
};

// ---- which cells ----

struct HintCase {
  const char* name;
  std::map<int, std::string> row0, row1;
  Slots erasing;  // marked for erasure before the try
  Slots want;
};

class HintCells : public IdleHint, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintCells, HighlightsTheGroupOfTheFirstSameColourPairInReach) {
  const HintCase& c = GetParam();
  Open(kNormalStage, Board(c.row0, c.row1));
  // Erasure marks live only inside a turn's resolution, so the try runs right after them.
  for (const auto& [x, y] : c.erasing) gc->CellAt(x, y)->deleteCheckFlg = true;
  gc->guideTimer = 0;
  gc->GuideCheck();
  ASSERT_TRUE(gc->guidedFlg);
  EXPECT_EQ(Highlighted(), c.want);
  EXPECT_EQ(ActiveMarks(), static_cast<int>(c.want.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HintCells,
    ::testing::Values(HintCase{"LoneRedIsNotHinted", {{5, "3"}}, {}, {}, {}},
                      HintCase{"RedPair", {{5, "3"}, {6, "3"}}, {}, {}, {{5, 0}, {6, 0}}},
                      HintCase{"PairAndEveryRedJoinedToIt",
                               {{3, "3"}, {4, "3"}, {5, "3"}, {8, "3"}},
                               {{4, "3"}, {5, "1"}},
                               {},
                               {{3, 0}, {4, 0}, {5, 0}, {4, 1}}},
                      HintCase{"OtherColoursNeverJoin", {{5, "3"}, {6, "3"}, {7, "1"}}, {{5, "2"}}, {}, {{5, 0}, {6, 0}}},
                      HintCase{"PairWhosePartnerIsErasingIsNotHinted", {{5, "3"}, {6, "3"}}, {}, {{6, 0}}, {}},
                      HintCase{"ErasingCellsAreLeftOutOfTheGroup",
                               {{4, "3"}, {5, "3"}, {6, "3"}},
                               {},
                               {{4, 0}},
                               {{5, 0}, {6, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- when ----

TEST_F(IdleHint, TriedSevenSecondsInThenSixAfterEachResetOncePerIdlePeriod) {
  // A lone red: the first try finds nothing.
  Open(kNormalStage, Board({{5, "3"}}));
  const float first = SecondsUntilTried() + engine::Time::fixedDeltaTime();
  EXPECT_NEAR(first, 7.0f, 0.1f);
  EXPECT_TRUE(Highlighted().empty());

  // A red pair now stands in reach, but the try of this idle period has been spent.
  Bubble* partner = gc->CellAt(6, 0);
  ASSERT_NE(partner, nullptr);
  partner->bubbleType = Bubble::BubbleType::Red;
  partner->noneFlg = false;
  partner->gameObject().SetActive(true);
  run->Step(static_cast<int>(20 / engine::Time::fixedDeltaTime()));
  EXPECT_TRUE(Highlighted().empty());

  gc->GuideReset();
  EXPECT_NEAR(SecondsUntilTried(), 6.0f, 0.1f);
  EXPECT_EQ(Highlighted(), (Slots{{5, 0}, {6, 0}}));

  // A reset takes the highlights down and starts the wait again.
  gc->GuideReset();
  run->Step();
  EXPECT_TRUE(Highlighted().empty());
  EXPECT_EQ(ActiveMarks(), 0);
  EXPECT_FALSE(gc->guidedFlg);
}

TEST_F(IdleHint, NotTriedWhileTheColourChangePickIsOpen) {
  Open(kNormalStage, Board({{5, "3"}, {6, "3"}}));
  engine::GameObject* pick = engine::GameObject::Create("ColorChangeSelectBack");
  gc->itemColorChangeSelectBack = pick;
  gc->guideTimer = 0;
  run->Step(30);
  EXPECT_FALSE(gc->guidedFlg);
  pick->SetActive(false);
  run->Step();
  EXPECT_TRUE(gc->guidedFlg);
  EXPECT_EQ(Highlighted(), (Slots{{5, 0}, {6, 0}}));
}

TEST_F(IdleHint, SwapAndShotResetTheWait) {
  Open(kNormalStage, Board({{5, "3"}, {6, "3"}}));
  WaitUntilAimable();
  gc->shootBubbleTempNext->intShootType = kRed;
  gc->guideTimer = 0;
  run->Step();
  ASSERT_FALSE(Highlighted().empty());
  gc->ShootChangeButton();
  EXPECT_TRUE(Highlighted().empty());
  EXPECT_FALSE(gc->guidedFlg);
  EXPECT_FLOAT_EQ(gc->guideTimer, 6);
}

// ---- the rotating board ----

std::string RotatingBoard() {
  std::string map;
  for (int y = 0; y < 21; ++y) {
    if (y > 0) map += ";";
    if (y == 10) {
      map += Row(21, {{10, "a"}, {11, "3"}, {12, "3"}, {9, "1"}});
    } else {
      map += Row(y % 2 == 0 ? 21 : 20, {});
    }
  }
  return map;
}

TEST_F(IdleHint, TryOnTheRotatingBoardKeepsTheSpinAndPutsTheCellsBackUnderTheHub) {
  Open(kRotatingStage, RotatingBoard());
  Bubble* hub = gc->rotateParentBubble.get();
  ASSERT_NE(hub, nullptr);
  auto* rb = hub->gameObject().GetComponent<engine::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  ASSERT_FALSE(rb->isKinematic());
  run->Step(3);
  rb->angularVelocity({0, 0, 1.5f});
  Bubble* cell = gc->CellAt(11, 10);
  const engine::Vector3 before = cell->transform().position();
  gc->guideTimer = 0;
  gc->GuideCheck();
  ASSERT_TRUE(gc->guidedFlg);
  EXPECT_EQ(cell->transform().parent(), &hub->transform());
  EXPECT_NEAR((cell->transform().position() - before).magnitude(), 0, 1e-4f);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_NEAR(rb->angularVelocity().z, 1.5f, 1e-4f);
  // The hint found the pair beside the hub while the cells stood under the holder.
  EXPECT_EQ(Highlighted(), (Slots{{11, 10}, {12, 10}}));
  // The board still turns with the hub afterwards.
  const float angle = hub->transform().eulerAngles().z;
  run->Step(10);
  EXPECT_GT(std::abs(hub->transform().eulerAngles().z - angle), 0.1f);
}

}  // namespace
