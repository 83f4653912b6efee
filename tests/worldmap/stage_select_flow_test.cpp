// The road through the game as a player takes it: the title, the map, a block's stage
// sheet, the play scene, its clear and the map again; the back key on the map.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "tests/worldmap/map_fixture.h"
#include "worldmap/normal_stage_dialog.h"
#include "worldmap/title_manager.h"
#include "worldmap/title_scene.h"

namespace {

using engine::GameObject;
using map_fixture::MapTest;

class PlayerRoad : public MapTest {
 protected:
  GameObject* Child(GameObject* root, const std::string& name) {
    for (auto* t : root->transform().children()) {
      if (t->gameObject().name() == name) return &t->gameObject();
    }
    return nullptr;
  }
  void TapBlock(StageSelectManager& m, int stage) {
    StageBlock* b = BlockOf(m, stage);
    ASSERT_NE(b, nullptr);
    input().Click(ScreenOf(m, b->transform().position()));
    run->Step(3);
  }
  int GroundIndex(const StageBlock& b) {
    for (size_t i = 0; i < b.spritesData.size(); ++i) {
      if (b.spritesData[i] == b.spriteRenderer->sprite()) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(PlayerRoad, TitleMapSheetPlayClearAndBackToTheMapWithTheNewStars) {
  SaveData::Life(5);
  run->LoadScene("Title");
  run->Step();
  TitleManager* title = TitleSceneManager();
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->debugObject->activeSelf()) << "no way into a stage without paying";

  GameObject* start = GameObject::Find("StartButton");
  ASSERT_NE(start, nullptr);
  input().Click(ScreenOf(*start));
  ASSERT_TRUE(WaitForScene("StageSelect"));
  StageSelectManager* map = StageSelectSceneManager();
  ASSERT_NE(map, nullptr);
  GameObject* sheet = map->normalStage.get();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->activeSelf());

  // A block not reached yet opens nothing; stage 1's block opens its sheet.
  TapBlock(*map, 5);
  EXPECT_FALSE(sheet->activeSelf());
  TapBlock(*map, 1);
  ASSERT_TRUE(sheet->activeSelf());
  auto* shown = sheet->GetComponent<NormalStageDialog>();
  EXPECT_EQ(shown->selectStageNum, 1);
  EXPECT_EQ(shown->titleText->text(), "关卡1");

  input().Click(ScreenOf(*Child(sheet, "PlayButton")));
  ASSERT_TRUE(WaitForScene("Game"));
  EXPECT_EQ(SaveData::Life(), 4) << "the play button spent one life";
  EXPECT_EQ(GameController::StageNumber, 1);

  GameController* gc = GameSceneController();
  ASSERT_NE(gc, nullptr);
  ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; }));
  // The target met at once: the stage clears with the score it has.
  gc->clearColorCount = gc->clearColorMax;
  gc->BubbleHitCall();
  ASSERT_TRUE(run->StepUntil(2400, [&] { return gc->clearDialog && gc->clearDialog->activeSelf(); }));
  const int stars = SaveData::StarLoad(1);
  ASSERT_GE(stars, 1);
  EXPECT_EQ(SaveData::NowStageLoad(0), 1);

  ASSERT_TRUE(gc->resultNextButton);
  // The result's own button, pressed as a player does, over the guard of the finish.
  run->StepSeconds(1.0f);
  input().Click(ScreenOf(*gc->resultNextButton));
  ASSERT_TRUE(WaitForScene("StageSelect"));
  map = StageSelectSceneManager();
  ASSERT_NE(map, nullptr);
  run->Step();
  // The next-stage button's request opened the sheet on the stage after the one played.
  sheet = map->normalStage.get();
  ASSERT_TRUE(sheet->activeSelf());
  EXPECT_FALSE(StageSelectManager::NextFlg) << "the sheet took the request";
  EXPECT_EQ(sheet->GetComponent<NormalStageDialog>()->selectStageNum, 2);
  run->Step(5);
  EXPECT_EQ(sheet->GetComponent<NormalStageDialog>()->itemList.size(), 2u) << "the list reaches stage 2 now";
  StageBlock* first = BlockOf(*map, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GroundIndex(*first), stars + (first->Data().type - 1) * StageBlock::pattern);
  EXPECT_EQ(GroundIndex(*BlockOf(*map, 2)), (BlockOf(*map, 2)->Data().type - 1) * StageBlock::pattern);

  // Stage 2 is now in reach from the map too.
  input().BackKey();
  run->Step(2);
  ASSERT_FALSE(sheet->activeSelf());
  TapBlock(*map, 2);
  EXPECT_TRUE(sheet->activeSelf());
  EXPECT_EQ(sheet->GetComponent<NormalStageDialog>()->selectStageNum, 2);
}

TEST_F(PlayerRoad, BackKeyClosesTheLastOpenDialogFirstThenLeavesForTheTitle) {
  StageSelectManager* map = OpenMap();
  GameObject* extra = GameObject::Create("OtherDialog");
  map->escapeTargetDialogList.push_back(extra);
  map->OpenNomalStageDialog();
  GameObject* sheet = map->normalStage.get();
  ASSERT_TRUE(sheet->activeSelf());
  ASSERT_TRUE(extra->activeSelf());

  input().BackKey();
  run->Step(2);
  EXPECT_FALSE(extra->activeSelf()) << "the later entry goes first";
  EXPECT_TRUE(sheet->activeSelf());
  EXPECT_EQ(ActiveScene(), "StageSelect");

  input().BackKey();
  run->Step(2);
  EXPECT_FALSE(sheet->activeSelf());
  EXPECT_EQ(ActiveScene(), "StageSelect");

  input().BackKey();
  ASSERT_TRUE(WaitForScene("Title"));
}

TEST_F(PlayerRoad, WithoutALifeThePlayButtonOpensTheShortageDialogWhichTheBackKeyClosesFirst) {
  StageSelectManager* map = OpenMap();
  SaveData::Life(0);
  TapBlock(*map, 1);
  GameObject* sheet = map->normalStage.get();
  ASSERT_TRUE(sheet->activeSelf());
  input().Click(ScreenOf(*Child(sheet, "PlayButton")));
  run->Step(3);
  GameObject* shortage = sheet->GetComponent<NormalStageDialog>()->lifeNotHaveDialog.get();
  ASSERT_NE(shortage, nullptr);
  EXPECT_TRUE(shortage->activeSelf());
  EXPECT_EQ(ActiveScene(), "StageSelect") << "nothing paid, nothing started";

  input().BackKey();
  run->StepSeconds(1.0f);
  EXPECT_FALSE(shortage->activeSelf());
  EXPECT_TRUE(sheet->activeSelf()) << "one press closes one dialog";
  input().BackKey();
  run->Step(2);
  EXPECT_FALSE(sheet->activeSelf());
  EXPECT_EQ(ActiveScene(), "StageSelect");
}

TEST_F(PlayerRoad, BackKeyDoesNothingWhileTheMapHoldsIt) {
  StageSelectManager* map = OpenMap();
  map->isEscape = false;
  input().BackKey();
  run->Step(60);
  EXPECT_EQ(ActiveScene(), "StageSelect");
  map->EscapeActive();
  input().BackKey();
  EXPECT_TRUE(WaitForScene("Title"));
}

TEST_F(PlayerRoad, TitleDebugControlsShowOnlyInDebugMode) {
  GameController::DebugMode = true;
  run->LoadScene("Title");
  run->Step();
  EXPECT_TRUE(TitleSceneManager()->debugObject->activeSelf());
}

}  // namespace
