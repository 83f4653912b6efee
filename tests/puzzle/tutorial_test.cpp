// The start dialog, the tutorial pages before play and after the result, the free items of
// the item stages and the first play's guidance, on the play scene from a fresh store.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "stagedata/map_token.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

namespace {

TEST(TutorialPages, StageToPageTables) {
  const std::vector<std::pair<int, int>> first = {
      {1, 0},   {2, 1},   {3, 2},   {4, 3},   {5, 4},   {7, 5},   {8, 6},   {10, 7},  {12, 8},  {15, 9},
      {16, 10}, {18, 11}, {21, 12}, {29, 13}, {30, 14}, {42, 15}, {43, 16}, {48, 17}, {77, 18},
      {6, -1},  {9, -1},  {31, -1}, {163, -1}, {169, -1}, {0, -1}, {-1, -1}};
  for (const auto& [stage, page] : first) EXPECT_EQ(GameController::TutorialFirstPage(stage), page) << stage;
  const std::vector<std::pair<int, int>> second = {{5, 0},  {7, 1},  {11, 2}, {14, 3},
                                                   {16, 4}, {20, 5}, {10, -1}, {1, -1}};
  for (const auto& [stage, page] : second) EXPECT_EQ(GameController::TutorialSecondPage(stage), page) << stage;
}

struct Items {
  int al, pe, cc;
  bool operator==(const Items&) const = default;
};
void PrintTo(const Items& i, std::ostream* os) { *os << "{" << i.al << ", " << i.pe << ", " << i.cc << "}"; }

class Tutorials : public PlaySceneTest {
 public:
  void TearDown() override {
    GameController::DebugTutorialFlg = false;
    PlaySceneTest::TearDown();
  }
  // Opens `stage` with its page not yet seen and runs to the first tutorial step.
  void Open(int stage) {
    game_fixture::OpenGameScene(run, stage, {}, {}, false, true);
    gc = GameSceneController();
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; }));
  }
  int ShownPage(const std::vector<engine::Ref<engine::GameObject>>& list) const {
    int shown = -1;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] && list[i]->activeSelf()) {
        EXPECT_EQ(shown, -1) << "two pages at once";
        shown = static_cast<int>(i);
      }
    }
    return shown;
  }
  static bool On(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }
  static Items Have() {
    return {SaveData::ItemAlmightyHave(), SaveData::ItemPenetrationHave(), SaveData::ItemColorChangeHave()};
  }
};

struct FirstCase {
  int stage;
  int page;  // -1: none
  Items gift;
};

class FirstPages : public Tutorials, public ::testing::WithParamInterface<FirstCase> {};

TEST_P(FirstPages, PageOnceAndItsFreeItemOnce) {
  const FirstCase c = GetParam();
  Open(c.stage);
  EXPECT_EQ(ShownPage(gc->tutorialFirstList), c.page);
  EXPECT_EQ(On(gc->tutorialDialog), c.page >= 0);
  EXPECT_EQ(Have(), c.gift);
  EXPECT_EQ(SaveData::TutorialFirstLoad(c.stage), c.page >= 0 ? 1 : 0);
  EXPECT_EQ(On(gc->releaseAlParent), c.gift.al == 1);
  EXPECT_EQ(On(gc->releasePeParent), c.gift.pe == 1);
  EXPECT_EQ(On(gc->releaseCCParent), c.gift.cc == 1);

  // The next play of the stage: no page and no second gift.
  gc->tutorialDialog->SetActive(false);
  gc->TutorialSetFirst();
  EXPECT_EQ(ShownPage(gc->tutorialFirstList), -1);
  EXPECT_EQ(Have(), c.gift);
}

INSTANTIATE_TEST_SUITE_P(Stages, FirstPages,
                         ::testing::Values(FirstCase{1, 0, {0, 0, 0}}, FirstCase{2, 1, {0, 0, 0}},
                                           FirstCase{8, 6, {1, 0, 0}}, FirstCase{12, 8, {0, 1, 0}},
                                           FirstCase{15, 9, {0, 0, 1}}, FirstCase{6, -1, {0, 0, 0}},
                                           FirstCase{9, -1, {0, 0, 0}}, FirstCase{31, -1, {0, 0, 0}}));

// A stage with a page is where some cell kind first shows up on the shipped boards; its page
// must picture that kind, or the page explains something the board does not hold.
TEST_F(Tutorials, EachPagePicturesTheCellItsStageIntroduces) {
  Open(1);
  int checked = 0;
  for (const MapTokenInfo& t : MapTokens::All()) {
    if (!t.inStageMaps || t.PlainColour() || t.coverMark || t.firstStage <= 1) continue;
    const int page = GameController::TutorialFirstPage(t.firstStage);
    if (page < 0) continue;
    ++checked;
    SCOPED_TRACE(std::string("token ") + t.letter + ", stage " + std::to_string(t.firstStage));
    ASSERT_LT(static_cast<size_t>(page), gc->tutorialFirstList.size());
    engine::GameObject* p = gc->tutorialFirstList[static_cast<size_t>(page)].get();
    ASSERT_NE(p, nullptr);
    engine::Transform* pic = p->transform().Find("Picture");
    ASSERT_NE(pic, nullptr);
    const engine::Image* img = pic->gameObject().GetComponent<engine::Image>();
    ASSERT_TRUE(img != nullptr && img->sprite() != nullptr);
    const engine::SpritePtr& kindArt = gc->bubbleSpriteList[static_cast<size_t>(t.kind)];
    ASSERT_NE(kindArt, nullptr);
    EXPECT_EQ(img->sprite()->name(), kindArt->name());
  }
  // The rotating board, bombs, drop and growth targets, hidden, ice, repainter, star, crate
  // and cage cells all open with a page.
  EXPECT_GE(checked, 10);
}

TEST_F(Tutorials, DebugTutorialSwitchGivesTheItemAtEveryPlay) {
  GameController::DebugTutorialFlg = true;
  Open(8);
  gc->TutorialSetFirst();
  EXPECT_EQ(Have(), (Items{2, 0, 0}));
}

TEST_F(Tutorials, MissingPageGrantsNothingAndLeavesTheFlagUnset) {
  Open(8);
  ASSERT_EQ(Have(), (Items{1, 0, 0}));
  SaveData::TutorialFirstRecord(8, 0);
  gc->tutorialFirstList[6] = nullptr;
  for (int play = 0; play < 3; ++play) gc->TutorialSetFirst();
  EXPECT_EQ(Have(), (Items{1, 0, 0}));
  EXPECT_EQ(SaveData::TutorialFirstLoad(8), 0);
}

TEST_F(Tutorials, SecondPageAfterTheFirstClearOnly) {
  struct Case {
    int stage, page;
  };
  for (const Case c : {Case{20, 5}, Case{5, 0}, Case{10, -1}}) {
    SCOPED_TRACE(c.stage);
    Open(c.stage);
    gc->tutorialDialog->SetActive(false);
    gc->TutorialSetSecond();
    EXPECT_EQ(ShownPage(gc->tutorialSecondList), c.page);
    EXPECT_EQ(ShownPage(gc->tutorialFirstList), -1);
    EXPECT_EQ(SaveData::TutorialSecondLoad(c.stage), c.page >= 0 ? 1 : 0);
    gc->tutorialSecondList[static_cast<size_t>(std::max(c.page, 0))]->SetActive(false);
    gc->TutorialSetSecond();
    EXPECT_EQ(ShownPage(gc->tutorialSecondList), -1);
  }
}

TEST_F(Tutorials, StartDialogShowsTheStagesOwnTargetPanel) {
  Open(6);
  struct Case {
    int drop, colour, rotate, growth;
  };
  for (const Case c : {Case{1, 0, 0, 0}, Case{0, 3, 0, 0}, Case{0, 0, 1, 0}, Case{0, 0, 0, 2}}) {
    gc->clearDropMax = c.drop, gc->clearColorMax = c.colour, gc->clearRotateMax = c.rotate;
    gc->clearGrowthMax = c.growth;
    gc->StartDialogSet();
    EXPECT_EQ(On(gc->clearConditionDrop), c.drop > 0);
    EXPECT_EQ(On(gc->clearConditionColor), c.colour > 0);
    EXPECT_EQ(On(gc->clearConditionRotate), c.rotate > 0);
    EXPECT_EQ(On(gc->clearConditionGrowth), c.growth > 0);
    EXPECT_FALSE(On(gc->clearConditionCycle));
  }
}

TEST_F(Tutorials, FirstPlayGuidanceThenTheSecondDialogAfterTheFirstShot) {
  Open(1);
  ASSERT_EQ(SaveData::TutorialStageFirst(), 0);
  gc->tutorialDialog->SetActive(false);
  gc->Stage1FirstChack();
  EXPECT_TRUE(On(gc->stage1FirstDialog));
  EXPECT_TRUE(gc->stage1FirstCollider->gameObject().activeSelf());
  gc->Stage1FirstShot();
  EXPECT_EQ(SaveData::TutorialStageFirst(), 1);
  EXPECT_FALSE(gc->stage1FirstCollider->gameObject().activeSelf());
  EXPECT_FALSE(On(gc->stage1FirstHole));
  EXPECT_TRUE(On(gc->guardObject));
  const float from = engine::Time::time();
  ASSERT_TRUE(run->StepUntil(120, [&] { return On(gc->stage1First2Dialog); }));
  EXPECT_NEAR(engine::Time::time() - from, 0.7f, 0.04f);
  EXPECT_FALSE(On(gc->guardObject));
  // Once done the guidance never opens again.
  gc->Stage1FirstChack();
  EXPECT_FALSE(gc->stage1FirstCollider->gameObject().activeSelf());
}

}  // namespace
