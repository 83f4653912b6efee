// A board left waiting: the per-frame work that a still board lets the controller skip still
// runs in the frame after anything it depends on has changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "foundation/save_data.h"
#include "puzzle/bubble.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

using engine::Vector3;

namespace {

constexpr int kNormalStage = 1;

// Two rows of reds with a gap at (5, 0), and two empty rows under them.
const std::string kTwoRows = Row(11, {{5, "0"}}, "3") + ";" + Row(10, {}, "3") + ";" + Row(11, {}) + ";" + Row(10, {});

class StillBoard : public PlaySceneTest {
 public:
  void Open() {
    UseMap(kNormalStage, kTwoRows);
    game_fixture::OpenGameScene(run, kNormalStage, {}, {}, true);
    WaitUntilAimable();
    // Long enough for the opening's pops and wobbles to have settled.
    run->Step(60);
  }
  Bubble& Cell(int x, int y) const {
    Bubble* b = gc->CellAt(x, y);
    EXPECT_TRUE(b != nullptr && !b->noneFlg);
    return *b;
  }
  std::string Label(const engine::Ref<engine::Text>& t) const { return t ? t->text() : "<none>"; }
  // The price of item i shows (its holder) while none is owned.
  bool PriceShown(size_t i) const { return gc->itemTexts[i].priceText->transform().parent()->gameObject().activeSelf(); }
};

// ---- the pass over the cells ----

// The cell a change is about, and whether the next frame should show it.
struct Expected {
  int x, y;
  bool shown;
};

struct CellChange {
  const char* name;
  // Changes the still board; `cell` is the live cell at (3, 0).
  std::function<Expected(StillBoard&, Bubble& cell)> change;
};

class StillBoardCells : public StillBoard, public ::testing::WithParamInterface<CellChange> {};

TEST_P(StillBoardCells, TheNextFrameShowsTheCellByTheBoardAsItNowStands) {
  Open();
  Bubble& cell = Cell(3, 0);
  ASSERT_TRUE(cell.gameObject().activeSelf());
  const Expected want = GetParam().change(*this, cell);
  run->Step();
  Bubble* now = gc->CellAt(want.x, want.y);
  ASSERT_TRUE(now != nullptr && !now->noneFlg);
  EXPECT_EQ(now->gameObject().activeSelf(), want.shown);
}

const CellChange kCellChanges[] = {
    {"MovedPastTheTopEdge",
     [](StillBoard&, Bubble& b) {
       b.transform().localPosition(b.transform().localPosition() + Vector3{0, 20, 0});
       return Expected{3, 0, false};
     }},
    {"HolderMovedPastTheBottomEdge",
     [](StillBoard&, Bubble& b) {
       engine::Transform* holder = b.transform().parent();
       holder->position(holder->position() + Vector3{0, -30, 0});
       return Expected{3, 0, false};
     }},
    {"HiddenFromOutside",
     [](StillBoard&, Bubble& b) {
       b.gameObject().SetActive(false);
       return Expected{3, 0, true};
     }},
    {"MarkedByATurnEndEffect",
     [](StillBoard&, Bubble& b) {
       b.turnEffectFlg(true);
       return Expected{3, 0, false};
     }},
    // A new cell in the gap at (5, 0), as a landing puts one, but out of the board's sight.
    {"NewCellInAnEmptySlotAboveTheBoard",
     [](StillBoard& t, Bubble&) {
       GameController& gc = *t.gc;
       Bubble* slot = gc.CellAt(5, 0);
       EXPECT_TRUE(slot != nullptr && slot->noneFlg);
       engine::GameObject* go = engine::Instantiate(&gc.bubble->gameObject(), slot->transform().parent());
       go->transform().localPosition(slot->transform().localPosition() + Vector3{0, 20, 0});
       Bubble* fresh = go->GetComponent<Bubble>();
       fresh->gameController = &gc;
       fresh->Initilize(gc.bubbleSpriteList[3], Bubble::BubbleType::Red, 5, 0);
       go->SetActive(true);
       gc.bubbleList[0][5] = fresh;
       engine::Destroy(&slot->gameObject());
       return Expected{5, 0, false};
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, StillBoardCells, ::testing::ValuesIn(kCellChanges),
                         [](const ::testing::TestParamInfo<CellChange>& i) { return i.param.name; });

TEST_F(StillBoard, AMarkedCellComesBackWhenItsMarkIsTakenOff) {
  Open();
  Bubble& cell = Cell(3, 0);
  cell.turnEffectFlg(true);
  run->Step(5);
  ASSERT_FALSE(cell.gameObject().activeSelf());
  cell.turnEffectFlg(false);
  run->Step();
  EXPECT_TRUE(cell.gameObject().activeSelf());
}

TEST_F(StillBoard, AKnockedCellTakesItsWobbleStepInTheNextFrames) {
  Open();
  Bubble& cell = Cell(3, 0);
  const Vector3 slot = cell.transform().localPosition();
  cell.HitMoveSet(slot + Vector3{0.06f, 0, 0}, 1);
  run->Step();
  EXPECT_GT(cell.transform().localPosition().x, slot.x) << "it set out toward the push";
  ASSERT_TRUE(run->StepUntil(120, [&] { return !cell.HitMoving(); }));
  EXPECT_EQ(cell.transform().localPosition(), slot);
}

// ---- the labels ----

TEST_F(StillBoard, ItemButtonsFollowTheCountsAndUnlockStages) {
  Open();
  SaveData::ItemPenetrationHave(0);
  SaveData::ItemAlmightyHave(2);
  run->Step(3);
  ASSERT_EQ(Label(gc->itemTexts[1].haveText), "2");
  ASSERT_FALSE(PriceShown(1));
  ASSERT_TRUE(PriceShown(0));

  SaveData::ItemPenetrationHave(4);
  SaveData::ItemAlmightyHave(0);
  run->Step();
  EXPECT_EQ(Label(gc->itemTexts[0].haveText), "4");
  EXPECT_FALSE(PriceShown(0)) << "owned: no price";
  EXPECT_EQ(Label(gc->itemTexts[1].haveText), "0");
  EXPECT_TRUE(PriceShown(1)) << "none left: the price shows";

  gc->colorChangeReleaseLevel = 21;
  run->Step();
  EXPECT_EQ(Label(gc->itemTexts[2].lockText), "关卡21");
  EXPECT_EQ(Label(gc->itemTexts[2].dialogPriceText), "x25");
}

TEST_F(StillBoard, MovesAndScoreLabelsFollowTheirCounts) {
  Open();
  run->Step(3);
  gc->moves = 7;
  run->Step();
  EXPECT_EQ(Label(gc->movesText), "7");

  gc->score += 1200;
  ASSERT_TRUE(run->StepUntil(120, [&] { return gc->scoreAdd == gc->score; }));
  run->Step();
  EXPECT_EQ(Label(gc->scoreText), GameController::ScoreText(gc->score));
}

// The launcher's glow shows the next shot's colour; the laser shows only while armed.
TEST_F(StillBoard, ShotGlowAndLaserFollowTheShotsAndTheAim) {
  Open();
  ShootBubble* next = gc->shootBubbleTempNext.get();
  ASSERT_NE(next, nullptr);
  auto glowing = [&] {
    std::vector<int> on;
    for (size_t i = 0; i < gc->shootBubbleEffectList.size(); ++i) {
      if (gc->shootBubbleEffectList[i]->activeSelf()) on.push_back(static_cast<int>(i) + 1);
    }
    return on;
  };
  for (const int colour : {2, 5, 3}) {
    next->intShootType = colour;
    run->Step();
    EXPECT_EQ(glowing(), std::vector<int>{colour}) << "colour " << colour;
  }
  next->intShootType = 11;  // an item shot: no glow
  run->Step();
  EXPECT_TRUE(glowing().empty());

  ASSERT_FALSE(gc->laserParent->activeSelf());
  gc->tapFlg = gc->shootCheck = true;
  gc->LaserCheck();
  EXPECT_TRUE(gc->laserParent->activeSelf() && gc->laserLine->activeSelf());
  gc->tapFlg = false;
  gc->LaserCheck();
  EXPECT_FALSE(gc->laserParent->activeSelf() || gc->laserLine->activeSelf());
}

}  // namespace
