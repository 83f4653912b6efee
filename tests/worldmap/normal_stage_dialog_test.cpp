// The stage sheet on a map-like scene: what it shows, which stages its list reaches, the
// tap-or-scroll rule of the rows, the slide, and the play button's payment.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "foundation/game_statics.h"
#include "foundation/language.h"
#include "foundation/save_data.h"
#include "foundation/scene_building.h"
#include "foundation/scene_change.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_data.h"
#include "worldmap/normal_stage_dialog.h"
#include "worldmap/normal_stage_item_button.h"
#include "worldmap/stage_select_manager.h"

namespace {

using engine::GameObject;

int StageCount(int world) { return StageSelectData().OrderIdMaxArrey()[static_cast<size_t>(world)]; }
int Offset(int world) { return StageSelectData().TotleOrderIdMax(world); }

class StageSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    GameStatics::ResetAll();
    run = std::make_unique<engine::testing::Runner>();
    run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
    run->app().AddSystem(std::make_unique<engine::UiSystem>());
    run->app().AddSystem(
        std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280})));
    SceneChange::RegisterEffectPrefabs();
    run->SetScenes({{"Main", [] {}},
                    {"Title", [] {}},
                    {"Game", [] { GameObject::Create("GameSceneMarker"); }},
                    {"StageSelect", [this] {
                       engine::Transform* canvas = SceneBuilding::CanvasScene(engine::Color::white(), "ui/loading_background");
                       sheet = BuildNormalStageDialog(*canvas);
                     }}});
    run->LoadScene("StageSelect");
    run->Step();
  }
  void TearDown() override {
    for (const auto& [stage, map] : savedMaps) StageData::MapResource[static_cast<size_t>(stage)] = map;
    run.reset();
    GameStatics::ResetAll();
  }

  engine::ScriptedInput& input() { return *run->app().GetSystem<engine::InputSystem>()->scripted(); }

  // Shows the sheet as the map does and lets it build every row.
  void Show() {
    sheet->gameObject().SetActive(true);
    run->Step(StageCount(SaveData::SelectWorld()) + 3);
  }
  void Hide() { sheet->gameObject().SetActive(false); }

  void UseMap(int stage, const std::string& map) {
    if (!savedMaps.count(stage)) savedMaps[stage] = StageData::MapResource[static_cast<size_t>(stage)];
    StageData::MapResource[static_cast<size_t>(stage)] = map;
  }

  int Highlighted() const {
    int found = -1;
    for (size_t i = 0; i < sheet->itemList.size(); ++i) {
      if (sheet->itemList[i]->selectFrameObj->activeSelf()) {
        EXPECT_EQ(found, -1) << "one row is highlighted";
        found = static_cast<int>(i) + 1;
      }
    }
    return found;
  }

  std::unique_ptr<engine::testing::Runner> run;
  NormalStageDialog* sheet = nullptr;
  std::map<int, std::string> savedMaps;
};

TEST(StageSheetReach, TheListReachesTheStageAfterTheFurthestClearedCappedByTheWorld) {
  struct Case {
    int cleared, count, rows;
  } cases[] = {{0, 80, 1}, {1, 80, 2}, {41, 80, 42}, {79, 80, 80}, {80, 80, 80}, {94, 95, 95}};
  for (const Case& c : cases) {
    EXPECT_EQ(NormalStageDialog::ReachableRows(c.cleared, c.count), c.rows) << c.cleared << " of " << c.count;
  }
}

TEST_F(StageSheet, OpensOnTheStageToPlayNextWithItsRows) {
  struct Case {
    const char* name;
    int world;
    int cleared;  // -1: the world's last stage
    bool next;
    int played;   // world-relative stage the next-stage button came from
    int shown;    // world-relative; -1: the last
    int rows;     // -1: every stage of the world
    int highlighted;
    bool bar;
  } cases[] = {
      {"nothing cleared", 0, 0, false, 0, 1, 0, -1, false},
      {"some cleared", 1, 5, false, 0, 6, 6, 6, true},
      {"the last cleared", 2, -1, false, 0, -1, -1, -1, true},
      {"after replaying an older stage", 0, 10, true, 4, 5, 11, 11, true},
      {"after the world's last stage", 0, -1, true, -1, -1, -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = StageCount(c.world);
    SaveData::SelectWorld(c.world);
    SaveData::NowStageRecord(c.world, c.cleared < 0 ? count : c.cleared);
    StageSelectManager::NextFlg = c.next;
    GameController::StageNumber = Offset(c.world) + (c.played < 0 ? count : c.played);
    Show();
    EXPECT_FALSE(StageSelectManager::NextFlg) << "the sheet takes the next-stage request";
    const int shown = c.shown < 0 ? count : c.shown;
    EXPECT_EQ(sheet->selectStageNum, Offset(c.world) + shown);
    EXPECT_EQ(sheet->titleText->text(), "关卡" + std::to_string(Offset(c.world) + shown));
    const int rows = c.rows < 0 ? count : c.rows;
    ASSERT_EQ(static_cast<int>(sheet->itemList.size()), rows);
    for (int i = 0; i < rows; ++i) {
      EXPECT_EQ(sheet->itemList[static_cast<size_t>(i)]->numText->text(), std::to_string(Offset(c.world) + i + 1));
    }
    const int highlighted = c.highlighted < 0 ? (rows == 0 ? -1 : count) : c.highlighted;
    EXPECT_EQ(Highlighted(), highlighted);
    EXPECT_EQ(sheet->bottomBarButton->activeSelf(), c.bar);
    EXPECT_EQ(sheet->bottomBarIcon->gameObject().activeSelf(), c.bar);
    Hide();
  }
}

TEST_F(StageSheet, ShowsTheMissionOfTheLastTargetTokenInScanOrder) {
  const int g = 3;
  struct Case {
    const char* map;
    int mission;
  } cases[] = {
      {"1.2.3.4.5.1.2.3.4.5.1;1.2.3.4.5.1.2.3.4.5", 0},
      {"1.a.3;1.2", 1},
      {"c1.2.b2;1.2", 2},
      {"b1.2.3;j.c2", 0},
      {"c1.2.3;1.2.j", 3},
      // On a plain board an odd row's eleventh cell is past the row's end.
      {"1.2.3.4.5.1.2.3.4.5.1;1.2.3.4.5.1.2.3.4.5.b1", 0},
  };
  ASSERT_EQ(StageData::RecordStageType(g).value_or(-1), 0);
  SaveData::NowStageRecord(0, g - 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    UseMap(g, c.map);
    Show();
    ASSERT_EQ(sheet->selectStageNum, g);
    EXPECT_EQ(sheet->missionType, c.mission);
    EXPECT_EQ(sheet->missionText->text(), sheet->missionTextData[static_cast<size_t>(c.mission)]);
    EXPECT_EQ(sheet->missionIcon->sprite(), sheet->missionIconSprite[static_cast<size_t>(c.mission)]);
    Hide();
  }
  UseMap(g, "c1.2.3;1.2.j");
  Language::NowLanguage = Language::LANGUAGE::English;
  Show();
  EXPECT_EQ(sheet->missionText->text(), "Let's get rid of ghosts");
  EXPECT_EQ(sheet->titleText->text(), "关卡3") << "the title has one form for both slots";
}

TEST_F(StageSheet, ShowsTheStarsAndBestScoreOfItsStageAndEachRowsStars) {
  SaveData::NowStageRecord(0, 3);
  SaveData::StarRecord(1, 3);
  SaveData::StarRecord(2, 1);
  SaveData::StarRecord(4, 2);
  SaveData::NormalBestScoreRecord(4, 12345);
  Show();
  ASSERT_EQ(sheet->selectStageNum, 4);
  const std::vector<size_t> lit = {1, 1, 0};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sheet->starImage[i]->sprite(), sheet->starImageSprite[lit[i]]) << i;
  EXPECT_EQ(sheet->bestScoreText->text(), "12,345");
  const std::vector<size_t> rowStars = {3, 1, 0, 2};
  for (size_t i = 0; i < rowStars.size(); ++i) {
    NormalStageItem& row = *sheet->itemList[i];
    EXPECT_EQ(row.starImage->sprite(), row.starSprite[rowStars[i]]) << "row " << i + 1;
  }
}

TEST_F(StageSheet, APressIsATapOnlyWhenReleasedWithinThirtyPixels) {
  SaveData::NowStageRecord(0, 8);
  struct Case {
    const char* name;
    engine::Vector2 down;
    engine::Vector2 detour;  // a move during the press, from `down`
    engine::Vector2 release;
    bool tap;
  } cases[] = {
      {"released where pressed", {300, 700}, {0, 0}, {0, 0}, true},
      {"released exactly 30 px away", {300, 700}, {0, 0}, {18, 24}, true},
      {"released 31 px away", {300, 700}, {0, 0}, {0, 31}, false},
      {"moved away and back", {300, 700}, {0, 40}, {0, 0}, false},
      {"pressed at the screen's origin", {0, 0}, {0, 0}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show();
    ASSERT_EQ(sheet->selectStageNum, 9);
    input().Press(c.down);
    run->Step();
    sheet->ButtonDown(3);
    EXPECT_EQ(Highlighted(), 3) << "the pressed row lights at once";
    if (c.detour.x != 0 || c.detour.y != 0) {
      input().Move({c.down.x + c.detour.x, c.down.y + c.detour.y});
      run->Step();
    }
    input().Move({c.down.x + c.release.x, c.down.y + c.release.y});
    input().Release({c.down.x + c.release.x, c.down.y + c.release.y});
    run->Step();
    EXPECT_FALSE(sheet->buttonDownFlg);
    EXPECT_EQ(sheet->selectStageNum, c.tap ? 3 : 9);
    EXPECT_EQ(Highlighted(), 3) << "a cancelled press keeps its highlight";
    Hide();
  }
}

TEST_F(StageSheet, TheImmediateRouteSelectsTheRowOnPointerDown) {
  SaveData::NowStageRecord(0, 8);
  Show();
  NormalStageItem& row = *sheet->itemList[4];
  auto* relay = row.gameObject().AddComponent<NormalStageItemButton>();
  relay->item = &row;
  engine::PointerEventData press;
  relay->OnPointerDown(press);
  EXPECT_EQ(sheet->selectStageNum, 5);
  EXPECT_EQ(Highlighted(), 5);
}

TEST_F(StageSheet, OpeningMarksTheFirstPlayProgressUpToFour) {
  const std::pair<int, int> cases[] = {{0, 4}, {3, 4}, {4, 4}, {7, 7}};
  for (auto [before, after] : cases) {
    SaveData::OutProgress(before);
    Show();
    EXPECT_EQ(SaveData::OutProgress(), after) << before;
    Hide();
  }
}

TEST_F(StageSheet, TheBarSlidesTheSheetOpenAndClosedAndIgnoresPressesMidSlide) {
  SaveData::NowStageRecord(0, 2);
  Show();
  const float closedY = sheet->startDialogTargetY;
  EXPECT_FLOAT_EQ(sheet->transform().localPosition().y, closedY);
  EXPECT_TRUE(sheet->stageListMask->enabled());
  sheet->Open();
  run->Step();
  sheet->Open();  // mid-slide: ignored
  EXPECT_EQ(sheet->openVec, 1);
  run->StepSeconds(0.2f);
  EXPECT_FALSE(sheet->IsOpen);
  EXPECT_FLOAT_EQ(sheet->transform().localPosition().y, sheet->openDialogTargetY);
  EXPECT_FLOAT_EQ(sheet->bottomBarIcon->localScale().y, -1);
  EXPECT_FALSE(sheet->stageListMask->enabled());
  sheet->Open();
  run->StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(sheet->transform().localPosition().y, closedY);
  EXPECT_FLOAT_EQ(sheet->bottomBarIcon->localScale().y, 1);
  EXPECT_TRUE(sheet->stageListMask->enabled());
  // Shown again while open: back to closed.
  sheet->Open();
  run->StepSeconds(0.2f);
  Hide();
  Show();
  EXPECT_EQ(sheet->openVec, -1);
  EXPECT_FLOAT_EQ(sheet->transform().localPosition().y, closedY);
}

TEST_F(StageSheet, RowsShowTheirContentOnlyNearTheVisibleWindow) {
  SaveData::NowStageRecord(0, 15);
  Show();
  ASSERT_EQ(sheet->itemList.size(), 16u);
  auto shownRows = [&] {
    std::vector<int> out;
    for (size_t i = 0; i < sheet->itemList.size(); ++i) {
      if (sheet->itemList[i]->activeObj->activeSelf()) out.push_back(static_cast<int>(i) + 1);
    }
    return out;
  };
  EXPECT_EQ(shownRows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  const float h = sheet->itemList[0]->MyRectTransform()->sizeDelta().y;
  sheet->normalStageItemParentRect->anchoredPosition({0, 3 * h});
  run->Step();
  EXPECT_EQ(shownRows(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(StageSheet, PlaySpendsOneLifeAndStartsTheShownStage) {
  SaveData::NowStageRecord(0, 6);
  GameController::CycleMode = true;
  Show();
  sheet->Play();
  sheet->Play();
  EXPECT_EQ(SaveData::Life(), 4);
  EXPECT_NE(SaveData::LifeUseTime(), "") << "the spend from full starts the countdown";
  EXPECT_EQ(GameController::StageNumber, 7);
  EXPECT_FALSE(GameController::CycleMode);
  // A second press during the fade pays nothing more.
  run->Step();
  sheet->Play();
  run->Step(5);
  sheet->Play();
  EXPECT_EQ(SaveData::Life(), 4);
  ASSERT_TRUE(run->StepUntil(600, [] { return GameObject::Find("GameSceneMarker") != nullptr; }));
  EXPECT_EQ(SaveData::Life(), 4);
}

TEST_F(StageSheet, WithoutALifePlayOpensTheShortageAndStartsNoGame) {
  SaveData::NowStageRecord(0, 6);
  SaveData::Life(0);
  GameController::StageNumber = 1;
  Show();
  ASSERT_FALSE(sheet->lifeNotHaveDialog->activeSelf());
  sheet->Play();
  EXPECT_TRUE(sheet->lifeNotHaveDialog->activeSelf());
  EXPECT_EQ(SaveData::Life(), 0);
  EXPECT_EQ(GameController::StageNumber, 1);
  run->Step(120);
  EXPECT_EQ(GameObject::Find("GameSceneMarker"), nullptr);
  EXPECT_NE(GameObject::Find("NormalStageSheet"), nullptr) << "the map stays";
}

}  // namespace
