// The play scene's turn, stage end, stars, report and ways out, on the headless runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/platform.h"
#include "engine/ui/text.h"
#include "foundation/android_agent.h"
#include "foundation/save_data.h"
#include "foundation/ticket_stock.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"
#include "foundation/next_stage_request.h"
#include "tests/server/test_server.h"

using BT = Bubble::BubbleType;
using engine::Vector2;
using engine::Vector3;

namespace {

// Reds with a red colour target on the left, yellows with a yellow one on the right: one
// shot of each colour at its half clears the stage.
const std::string kTwoGroups =
    "3.3.c3.3.3.0.2.2.c2.2.2;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0";

class TurnScene : public PlaySceneTest {
 public:
  void TearDown() override {
    PlaySceneTest::TearDown();
    GameController::SceneChangeFlg = false;
    SetNextStageSheetRequester(nullptr);
  }

  void Open(int stage, const std::string& map = "", engine::testing::RunnerOptions options = {}) {
    if (!map.empty()) UseMap(stage, map);
    game_fixture::OpenGameScene(
        run, stage, options.draw_pixels ? game_fixture::Offscreen : game_fixture::RendererSource{}, options, true);
    WaitUntilAimable();
  }

  // Ends the turn as a given-up shot would, with the target already met.
  void ClearNow() {
    gc->clearColorCount = gc->clearColorMax;
    gc->BubbleHitCall();
  }
  int Occupied() const {
    int n = 0;
    for (const auto& row : gc->bubbleList) {
      for (const auto& ref : row) n += ref && !ref->noneFlg ? 1 : 0;
    }
    return n;
  }
  bool Shown(const engine::Ref<engine::GameObject>& g) const { return g && g->activeSelf(); }
};

// ---- a turn on the scene's board ----

TEST_F(TurnScene, LandingMakesAGroupThatBurstsAndWhatHungOnItFallsForOneHundredEach) {
  // A red pair holds a yellow chain; a red landing beside the pair bursts three and drops two.
  Open(1, "0.0.0.3.3.0.0.0.0.0.c1;0.0.0.2;0.0.0.2;0.0.0.0.0.0.0.0.0.0.0");
  Bubble* landed = gc->CellAt(2, 0);
  ASSERT_TRUE(landed->noneFlg);
  landed->Initilize(gc->bubbleSpriteList[3], BT::Red, 2, 0);
  landed->noneFlg = false;
  landed->gameObject().SetActive(true);
  gc->generateX = 2;
  gc->generateY = 0;
  gc->sameCount = 0;
  gc->DeleteBubbleCheck(2, 0, false);
  EXPECT_EQ(gc->sameCount, 2);
  ASSERT_EQ(gc->eraseBubbleList.size(), 3u);
  EXPECT_EQ(gc->eraseBubbleList[0].x, 2);
  gc->BubbleHitCall();
  EXPECT_EQ(gc->score, 500);
  EXPECT_EQ(Occupied(), 1) << "only the target in the top row is left";
  EXPECT_EQ(gc->dropBubbleList.size(), 2u);
  for (const auto& copy : gc->dropBubbleList) {
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->gameObject().layer(), GameController::NotRayLayer);
    EXPECT_EQ(copy->bubbleType, BT::Yellow);
  }
  EXPECT_TRUE(gc->CellAt(3, 1)->noneFlg);
  EXPECT_TRUE(gc->CellAt(3, 1)->invisibleDeleted);
  EXPECT_FALSE(gc->CellAt(10, 0)->deleteCheckFlg);
  EXPECT_FALSE(GameController::ClearFlg);
  EXPECT_EQ(gc->comboCount, 1);
  // The pops and falls play out and the header catches up with the score.
  ASSERT_TRUE(run->StepUntil(600, [&] {
    bool falling = false;
    for (const auto& c : gc->dropBubbleList) falling = falling || static_cast<bool>(c);
    return gc->eraseBubbleList.empty() && !falling && gc->scoreAdd == gc->score;
  }));
  EXPECT_EQ(gc->scoreText->text(), "500");
  EXPECT_FALSE(gc->CellAt(3, 0)->gameObject().activeSelf());
}

// The scene's own turn on boards of a few cells: a shot of `kind` lands in `at` (a row-0
// landing, as against the ceiling) and the turn resolves as in play.
struct SceneTurnCase {
  const char* name;
  std::string map;
  Vector2Int at;
  BT kind;
  int score;
  int occupiedAfter;
};

class SceneTurn : public TurnScene, public ::testing::WithParamInterface<SceneTurnCase> {};

TEST_P(SceneTurn, ResolvesTheLandingAsTheRulesSay) {
  const SceneTurnCase& c = GetParam();
  Open(1, c.map);
  ShootBubble* shot = gc->shootBubbleTemp.get();
  ASSERT_NE(shot, nullptr);
  ASSERT_TRUE(gc->CellAt(c.at.x, c.at.y)->noneFlg);
  shot->intShootType = static_cast<int>(c.kind);
  gc->yosokuBubble = &gc->CellAt(c.at.x, c.at.y)->gameObject();
  gc->yosokuPos = c.at;
  gc->yosokuBubblePos = Vector2Int(c.at.x, c.at.y - 1);
  gc->HitBubbleYosoku(false);
  EXPECT_EQ(gc->score, c.score);
  EXPECT_EQ(Occupied(), c.occupiedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneTurn,
    ::testing::Values(
        SceneTurnCase{"PairOfOneColourStays", "3.0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0", {1, 0}, BT::Red, 0, 2},
        SceneTurnCase{"ThreeBurstAndWhatHungOnThemFalls", "3.0.3.0.0.0.0.0.0.0.0;1.0.0.0.0.0.0.0.0.0", {1, 0},
                      BT::Red, 400, 0},
        SceneTurnCase{"ChainWithoutAnAnchorFalls", "0.0.0.0.0.0.0.0.0.0.0;0.0.0.2.0.0.0.0.0.0;0.0.0.2.0.0.0.0.0.0.0",
                      {8, 0}, BT::Red, 200, 1},
        SceneTurnCase{"StickyCellHoldsItsChain",
                      "0.0.0.0.0.0.0.0.0.0.0;0.0.0.l4.0.0.0.0.0.0;0.0.0.2.0.0.0.0.0.0.0", {8, 0}, BT::Red, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A sticky slot stays an anchor after its cell has burst: a later landing there floats and
// holds what hangs on it.
TEST_F(TurnScene, BurstStickySlotAnchorsALaterLanding) {
  // The blue far right keeps the board from running empty.
  Open(1, "0.0.0.0.0.0.0.0.0.5.0;0.0.0.l3.3.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  ASSERT_TRUE(gc->CellAt(3, 1)->levitation);
  const auto land = [&](Vector2Int at, BT kind) {
    ShootBubble* shot = gc->shootBubbleTemp.get();
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(gc->CellAt(at.x, at.y)->noneFlg);
    shot->intShootType = static_cast<int>(kind);
    gc->CreateShoot(false);  // the launch deals the next shot, which the turn then loads
    gc->yosokuBubble = &gc->CellAt(at.x, at.y)->gameObject();
    gc->yosokuPos = at;
    gc->yosokuBubblePos = Vector2Int(at.x, at.y - 1);
    gc->HitBubbleYosoku(false);
    run->Step(5);
  };
  land({5, 1}, BT::Red);  // three reds with the sticky one burst
  ASSERT_TRUE(gc->CellAt(3, 1)->noneFlg);
  ASSERT_EQ(Occupied(), 1);
  land({3, 1}, BT::Yellow);
  land({3, 2}, BT::Yellow);
  EXPECT_FALSE(gc->CellAt(3, 1)->noneFlg) << "the landing in the sticky slot floats";
  EXPECT_TRUE(gc->CellAt(3, 1)->levitation);
  EXPECT_FALSE(gc->CellAt(3, 2)->noneFlg) << "and holds the cell below it";
  EXPECT_EQ(Occupied(), 3);
}

TEST_F(TurnScene, OutOfMovesFailsAndAMetTargetOnTheLastMoveClears) {
  Open(1);
  gc->moves = 0;
  gc->BubbleHitCall();
  EXPECT_TRUE(GameController::GameOverFlg);
  EXPECT_FALSE(GameController::ClearFlg);
  EXPECT_FLOAT_EQ(gc->endStartTimer, 1);
  EXPECT_EQ(SaveData::BoostVideoCount(), 1);
  GameController::GameOverFlg = false;
  gc->moves = 0;
  ClearNow();
  EXPECT_TRUE(GameController::ClearFlg);
  EXPECT_FALSE(GameController::GameOverFlg);
}

// ---- the clear ----

TEST_F(TurnScene, ClearDropsTheRestLaunchesFinishBubblesAndOpensTheResultOneSecondAfterTheLastPop) {
  engine::testing::RunnerOptions options;
  options.store_on_disk = true;
  Open(1, "", options);
  const int cells = Occupied();
  ASSERT_GT(cells, 0);
  gc->moves = 4;
  SaveData::Life(3);
  ClearNow();
  ASSERT_TRUE(GameController::ClearFlg);
  EXPECT_EQ(gc->finishMovesText->text(), "4");
  EXPECT_FALSE(gc->movesText->gameObject().activeSelf());

  // The drop comes a second after the clear; the banner 2.4 s after it.
  run->StepSeconds(0.95f);
  EXPECT_EQ(gc->score, 0);
  run->StepSeconds(0.1f);
  EXPECT_EQ(gc->score, 100 * cells);
  EXPECT_EQ(Occupied(), 0);
  EXPECT_FALSE(Shown(gc->betweenClearDialog));
  ASSERT_TRUE(run->StepUntil(120, [&] { return Shown(gc->betweenClearDialog); }));

  // Each finish bubble pops for 500; the result opens a second after the last pop.
  std::int64_t lastPop = -1;
  int pops = 0;
  int before = gc->score;
  ASSERT_TRUE(run->StepUntil(1200, [&] {
    if (gc->score != before) {
      EXPECT_EQ(gc->score - before, 500);
      before = gc->score;
      ++pops;
      lastPop = run->framesStepped();
    }
    return Shown(gc->clearDialog);
  }));
  EXPECT_EQ(pops, 4);
  EXPECT_EQ(gc->score, 100 * cells + 2000);
  const float wait = static_cast<float>(run->framesStepped() - lastPop) * run->frameStep();
  EXPECT_NEAR(wait, 1.0f, 0.05f);
  EXPECT_TRUE(GameController::EndFlg);
  EXPECT_FALSE(GameController::ClearFlg);

  // What the clear wrote reached the file: drop the unsaved changes and read it again.
  const int stars = gc->StarCount();
  const std::filesystem::path file = run->store().path();
  run->store().Abandon();
  ASSERT_TRUE(run->store().Open(file));
  EXPECT_EQ(SaveData::StarLoad(1), stars);
  EXPECT_EQ(SaveData::NormalBestScoreLoad(1), gc->score);
  EXPECT_EQ(SaveData::NowStageLoad(0), 1);
  EXPECT_EQ(SaveData::BestStageNum(), 1);
  EXPECT_EQ(SaveData::Life(), 4);
  EXPECT_EQ(SaveData::OutProgress(), 7);
  EXPECT_EQ(gc->clearStageNumberText->text(), "关卡 1");
  EXPECT_EQ(gc->clearBestScoreText->text(), "0");
  // The result counts its score up after 0.8 s.
  ASSERT_TRUE(run->StepUntil(300, [&] { return gc->clearScoreNow == gc->score; }));
  EXPECT_EQ(gc->clearScoreText->text(), GameController::ScoreText(gc->score));
}

// A host that lets the test act at the moment the clear result asks for its advertisement.
class InterstitialHook final : public engine::HostBridge {
 public:
  bool onDevice() const override { return true; }
  void init() override {}
  void showRewardedVideo() override {}
  void showInterstitial() override {
    if (onInterstitial) onInterstitial();
  }
  void showBanner() override {}
  void hideBanner() override {}
  void showUser() override {}
  void showPrivacy() override {}
  std::string getParamExFun(std::string_view) override { return ""; }
  std::function<void()> onInterstitial;
};

TEST_F(TurnScene, ClearResultSavesToTheFileItselfBeforeItsJingle) {
  engine::testing::RunnerOptions options;
  options.store_on_disk = true;
  Open(1, "", options);
  auto host = std::make_shared<InterstitialHook>();
  engine::Platform::SetBridge(host);
  engine::GameObject::Create("AndroidAgent")->AddComponent<AndroidAgent>();
  run->Step();
  SaveData::Life(3);
  gc->score = StageData::Star3;
  // The result's jingle saves the lowered music volume (and with it everything pending), so
  // the unsaved changes are dropped before it: between the play's report and the jingle,
  // with no frame in between.
  bool reopened = false;
  host->onInterstitial = [&] {
    const std::filesystem::path file = run->store().path();
    run->store().Abandon();
    reopened = run->store().Open(file);
  };
  gc->Clear();
  engine::Platform::SetBridge(nullptr);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(SaveData::StarLoad(1), 3);
  EXPECT_EQ(SaveData::NormalBestScoreLoad(1), gc->score);
  EXPECT_EQ(SaveData::NowStageLoad(0), 1);
  EXPECT_EQ(SaveData::BestStageNum(), 1);
  EXPECT_EQ(SaveData::Life(), 4);
}

TEST_F(TurnScene, ClearOfAnEmptyBoardWithNoMovesLeftOpensTheResultWithoutDelay) {
  Open(1, "c1.0.0;0.0");
  gc->CellAt(0, 0)->noneFlg = true;
  gc->moves = 0;
  ClearNow();
  // No drop delay: the banner at 1.4 s, the result once the 3 s have run out.
  run->StepSeconds(1.35f);
  EXPECT_FALSE(Shown(gc->betweenClearDialog));
  run->StepSeconds(0.1f);
  EXPECT_TRUE(Shown(gc->betweenClearDialog));
  EXPECT_FALSE(Shown(gc->clearDialog));
  run->StepSeconds(1.6f);
  EXPECT_TRUE(Shown(gc->clearDialog));
  EXPECT_EQ(gc->score, 0);
}

struct ClearSaveCase {
  const char* name;
  int life, lifeMax, storedBest, storedStar, score;
  int lifeAfter, bestAfter, starAfter;
  const char* bestText;
};

class ClearSave : public TurnScene, public ::testing::WithParamInterface<ClearSaveCase> {};

TEST_P(ClearSave, WritesLivesBestScoreAndStarsOnlyWhenTheyImprove) {
  const ClearSaveCase& c = GetParam();
  Open(1);
  SaveData::Life(c.life);
  SaveData::LifeMax(c.lifeMax);
  SaveData::NormalBestScoreRecord(1, c.storedBest);
  SaveData::StarRecord(1, c.storedStar);
  gc->score = c.score;
  gc->Clear();
  EXPECT_EQ(SaveData::Life(), c.lifeAfter);
  EXPECT_EQ(SaveData::NormalBestScoreLoad(1), c.bestAfter);
  EXPECT_EQ(SaveData::StarLoad(1), c.starAfter);
  EXPECT_EQ(gc->clearBestScoreText->text(), c.bestText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClearSave,
    ::testing::Values(ClearSaveCase{"LifeBelowMaxComesBack", 4, 5, 0, 0, 100, 5, 100, 1, "0"},
                      ClearSaveCase{"LifeAtMaxStays", 5, 5, 0, 0, 100, 5, 100, 1, "0"},
                      ClearSaveCase{"BestBeatenIsStored", 2, 5, 1200, 1, 1300, 3, 1300, 1, "1,200"},
                      ClearSaveCase{"BestEqualledIsKept", 2, 5, 1300, 1, 1300, 3, 1300, 1, "1,300"},
                      ClearSaveCase{"FewerStarsKeepTheStored", 2, 5, 99999, 3, 100, 3, 99999, 3, "99,999"}),
    [](const ::testing::TestParamInfo<ClearSaveCase>& info) { return std::string(info.param.name); });

struct StarEdge {
  const char* name;
  int offset;  // from the threshold
  bool atStar3;
  int stars;
};

class StarEdges : public TurnScene, public ::testing::WithParamInterface<StarEdge> {};

TEST_P(StarEdges, ResultStarsAndStoredStarsFollowTheThresholds) {
  const StarEdge& c = GetParam();
  Open(1);
  ASSERT_LT(StageData::Star2, StageData::Star3);
  gc->score = (c.atStar3 ? StageData::Star3 : StageData::Star2) + c.offset;
  gc->Clear();
  EXPECT_EQ(gc->StarCount(), c.stars);
  EXPECT_EQ(SaveData::StarLoad(1), c.stars);
  EXPECT_TRUE(Shown(gc->clearStar1));
  EXPECT_EQ(Shown(gc->clearStar2), c.stars >= 2);
  EXPECT_EQ(Shown(gc->clearStar3), c.stars >= 3);
}

INSTANTIATE_TEST_SUITE_P(Table, StarEdges,
                         ::testing::Values(StarEdge{"JustBelowStar2", -1, false, 1}, StarEdge{"AtStar2", 0, false, 2},
                                           StarEdge{"JustBelowStar3", -1, true, 2}, StarEdge{"AtStar3", 0, true, 3}),
                         [](const ::testing::TestParamInfo<StarEdge>& info) { return std::string(info.param.name); });

TEST_F(TurnScene, StarGaugeFliesTheSecondStarAtExactlyStar2) {
  Open(1);
  gc->score = StageData::Star2 - 1;
  run->Step();
  EXPECT_FALSE(gc->star2Got);
  gc->score = StageData::Star2;
  run->Step();
  EXPECT_TRUE(gc->star2Got);
  EXPECT_FALSE(gc->star3Got);
  EXPECT_LE(gc->starGaugeNow, 0.021f) << "the fill rises by at most 0.01 a frame";
}

TEST_F(TurnScene, ClearingTheLastStageShowsTheFinalNoticeAndHidesNext) {
  Open(StageData::StageMax());
  ASSERT_TRUE(Shown(gc->resultNextButton) || gc->resultNextButton);
  gc->Clear();
  EXPECT_TRUE(Shown(gc->finalStageDialog));
  EXPECT_FALSE(Shown(gc->resultNextButton));
  Open(StageData::StageMax() - 1);
  gc->Clear();
  EXPECT_FALSE(Shown(gc->finalStageDialog));
}

// ---- the failure ----

TEST_F(TurnScene, RefusedContinueLeadsToTheFailureResultWithNoStarWritten) {
  Open(1);
  SaveData::StarRecord(1, 2);
  gc->moves = 0;
  gc->BubbleHitCall();
  ASSERT_TRUE(run->StepUntil(120, [&] { return Shown(gc->continueDialog); }));
  gc->continueDialog->SetActive(false);
  gc->GameOverDialogSet();
  EXPECT_TRUE(Shown(gc->betweenGameOverlearDialog));
  run->StepSeconds(1.45f);
  EXPECT_FALSE(Shown(gc->gameOverDialog));
  run->StepSeconds(0.1f);
  EXPECT_TRUE(Shown(gc->gameOverDialog));
  EXPECT_TRUE(GameController::EndFlg);
  EXPECT_EQ(gc->gameOverConditionNumText->text(), "0/" + std::to_string(gc->clearColorMax));
  EXPECT_EQ(gc->gameOverConditionText->text(), "我没能拿到所有的魔导书");
  EXPECT_EQ(gc->gameOverStageNumberText->text(), "关卡 1");
  EXPECT_EQ(SaveData::StarLoad(1), 2);
}

// ---- leaving ----

TEST_F(TurnScene, NavigationIgnoresASecondPressDuringTheFade) {
  Open(1);
  SaveData::Life(3);
  int nextRequests = 0;
  SetNextStageSheetRequester([&nextRequests] { ++nextRequests; });
  gc->Clear();
  gc->NextButton();
  EXPECT_TRUE(GameController::SceneChangeFlg);
  EXPECT_EQ(nextRequests, 1) << "the map is asked for the next stage's sheet";
  gc->RetryButton();
  gc->StageButton();
  EXPECT_EQ(SaveData::Life(), 4) << "the clear's life back, and no life spent by the retry";
  EXPECT_EQ(nextRequests, 1);
  EXPECT_FALSE(gc->retryFlg);
  EXPECT_FALSE(gc->gameStartFlg);
}

// The built-in world tables hold every stage from the start of a run, so a clear late in
// the last world is kept as that world's progress, not as stage 250 of no world.
TEST_F(TurnScene, AClearInTheLastWorldRecordsItsProgressThereBeforeAnyWorldAssetIsRead) {
  Open(250);
  SaveData::SelectWorld(2);  // the map of the third world started it
  gc->Clear();
  EXPECT_EQ(SaveData::NowStageLoad(2), 75);
  EXPECT_EQ(SaveData::NowStageLoad(0), 0);
  EXPECT_EQ(SaveData::BestStageNum(), 250);
}

TEST_F(TurnScene, RetryFromTheClearResultReloadsAtTheNextFrame) {
  Open(1);
  SaveData::Life(2);
  gc->Clear();
  gc->RetryButton();
  EXPECT_EQ(SaveData::Life(), 2) << "one back from the clear, one spent";
  EXPECT_TRUE(gc->gameStartFlg);
  EXPECT_FLOAT_EQ(gc->gameStartTimer, 0);
  EXPECT_FALSE(Shown(gc->illustHeartAnimUse));
  engine::Ref<GameController> before(gc);
  run->Step();
  EXPECT_FALSE(before) << "the play scene was loaded again";
  GameController* fresh = GameSceneController();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->gameStartFlg);
  gc = fresh;
}

TEST_F(TurnScene, RetryWithoutALifeShowsTheShortageAndSpendsNothing) {
  Open(1);
  SaveData::Life(0);
  gc->RetryButton();
  EXPECT_TRUE(Shown(gc->noLifeDialog));
  EXPECT_EQ(SaveData::Life(), 0);
  EXPECT_FALSE(GameController::SceneChangeFlg);
  SaveData::Life(1);
  gc->RetryButton();
  EXPECT_TRUE(GameController::SceneChangeFlg);
  EXPECT_EQ(SaveData::Life(), 0);
}

// The results' buttons take a real press: nothing the end of a play leaves up (the clear
// sequence's input guard above all) may lie over them.
struct ResultPressCase {
  const char* name;
  bool clear;             // the clear result, else the failure result
  engine::Vector2 where;  // the button's centre on the canvas (origin at its centre)
  bool next;              // the press asks for the next stage
};

class ResultPress : public TurnScene, public ::testing::WithParamInterface<ResultPressCase> {};

TEST_P(ResultPress, AButtonOfTheShownResultLeavesThePlay) {
  const ResultPressCase& c = GetParam();
  Open(1, "c1.0.0;0.0");
  SaveData::Life(3);
  gc->moves = c.clear ? 0 : 1;
  if (c.clear) {
    ClearNow();
    ASSERT_TRUE(run->StepUntil(600, [&] { return Shown(gc->clearDialog); }));
  } else {
    gc->moves = 0;
    gc->BubbleHitCall();
    ASSERT_TRUE(run->StepUntil(120, [&] { return Shown(gc->continueDialog); }));
    gc->continueDialog->SetActive(false);
    gc->GameOverDialogSet();
    ASSERT_TRUE(run->StepUntil(200, [&] { return Shown(gc->gameOverDialog); }));
  }
  bool nextRequested = false;
  SetNextStageSheetRequester([&nextRequested] { nextRequested = true; });
  run->Step(2);
  input().Click({360 + c.where.x, 640 + c.where.y});
  run->Step(3);
  SetNextStageSheetRequester({});
  EXPECT_TRUE(GameController::SceneChangeFlg);
  EXPECT_EQ(nextRequested, c.next);
}

INSTANTIATE_TEST_SUITE_P(Table, ResultPress,
                         ::testing::Values(ResultPressCase{"ClearNext", true, {-130, -220}, true},
                                           ResultPressCase{"ClearStageList", true, {140, -220}, false},
                                           ResultPressCase{"FailureStageList", false, {140, -190}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnScene, CycleRetryPaysAsDecidedAndAFailedPaymentStartsNoGameAndDecidesAgain) {
  struct Case {
    const char* name;
    bool useTicket, notTicketLife;
    int tickets, lives;
    bool starts;
    int ticketsAfter, livesAfter;
    bool useTicketAfter, notTicketLifeAfter;
  } cases[] = {
      {"a ticket pays", true, false, 2, 5, true, 1, 5, true, false},
      {"two lives pay", false, false, 0, 3, true, 0, 1, false, false},
      {"unpayable", false, true, 0, 1, false, 0, 1, false, true},
      {"the decided ticket is gone: lives pay next", true, false, 0, 4, false, 0, 4, false, false},
      {"the decided lives are gone", false, false, 0, 1, false, 0, 1, false, true},
      {"the decided lives are gone, a ticket came", false, false, 1, 1, false, 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(1);
    // The play scene has no ticket-shortage dialog of its own yet; stand one in.
    engine::GameObject* shortage = engine::GameObject::Create("NoTicketDialog");
    shortage->SetActive(false);
    gc->noTicketDialog = shortage;
    CyclePaymentFlags::useTicket = c.useTicket;
    CyclePaymentFlags::notTicketLife = c.notTicketLife;
    SaveData::Ticket(c.tickets);
    SaveData::Life(c.lives);
    gc->CycleRetryButton();
    EXPECT_EQ(GameController::SceneChangeFlg, c.starts);
    EXPECT_EQ(gc->gameStartFlg, c.starts);
    EXPECT_EQ(Shown(gc->noTicketDialog), !c.starts);
    EXPECT_EQ(SaveData::Ticket(), c.ticketsAfter);
    EXPECT_EQ(SaveData::Life(), c.livesAfter);
    EXPECT_EQ(CyclePaymentFlags::useTicket, c.useTicketAfter);
    EXPECT_EQ(CyclePaymentFlags::notTicketLife, c.notTicketLifeAfter);
  }
  CyclePaymentFlags::useTicket = false;
  CyclePaymentFlags::notTicketLife = false;
}

TEST_F(TurnScene, ARetryFromFullLivesStartsTheirCountdown) {
  Open(1);
  SaveData::Life(5);
  SaveData::LifeUseTime("");
  gc->RetryButton();
  EXPECT_TRUE(GameController::SceneChangeFlg);
  EXPECT_EQ(SaveData::Life(), 4);
  EXPECT_NE(SaveData::LifeUseTime(), "") << "the spend goes through the lives' own rules";
}

// ---- a whole stage ----

class WholeStage : public TurnScene {
 protected:
  // Aims each shot at the target of its colour until the stage is cleared.
  void PlayToClear() {
    for (int shot = 0; shot < 6 && !GameController::ClearFlg; ++shot) {
      const ShootBubble* loaded = gc->shootBubbleTemp.get();
      ASSERT_NE(loaded, nullptr);
      const int x = loaded->intShootType == 3 ? 2 : 8;
      ASSERT_TRUE(ShootAt(SlotWorld(x, 0))) << "shot " << shot;
    }
    ASSERT_TRUE(GameController::ClearFlg);
    ASSERT_TRUE(run->StepUntil(2400, [&] { return Shown(gc->clearDialog); }));
  }
};

TEST_F(WholeStage, ScriptedShotsClearItAndTheServerGetsTheReport) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  Open(1, kTwoGroups);
  PlayToClear();
  EXPECT_EQ(gc->sendShootCount, 2);
  // Two groups of six (the shot, the target and four) and 18 finish bubbles.
  EXPECT_EQ(gc->score, 2 * 600 + 18 * 500);
  EXPECT_EQ(SaveData::StarLoad(1), gc->StarCount());
  EXPECT_EQ(SaveData::NormalBestScoreLoad(1), gc->score);
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return server.Count() >= 1; }));
  // The reply is handled before the play scene goes away with the test.
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return run->app().ActiveRoutineCount() == 0; }));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/GameHistory/InsertGameNormal");
  std::map<std::string, std::string> f;
  for (const auto& [k, v] : requests[0].fields) f[k] = v;
  EXPECT_EQ(f["level"], "1");
  EXPECT_EQ(f["result"], "0");
  EXPECT_EQ(f["score"], std::to_string(gc->score));
  EXPECT_EQ(f["star"], std::to_string(gc->StarCount()));
  EXPECT_EQ(f["play_count"], "2");
  EXPECT_EQ(f["play_count_max"], std::to_string(StageData::DeathMoves));
  EXPECT_EQ(f["play_time"], std::to_string(static_cast<int>(gc->playTime)));
  EXPECT_EQ(f["continue_count"], "0");
  EXPECT_EQ(f["plusball_count"], "0");
  EXPECT_EQ(f["item1"], "0");
  EXPECT_EQ(f["item2"], "0");
  EXPECT_EQ(f["item3"], "0");
  EXPECT_EQ(f["sub_int"], "0");
  EXPECT_EQ(f["sub_string"], "");
}

TEST_F(WholeStage, FailureIsReportedWithResultOneAndStarZero) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  Open(1, kTwoGroups);
  gc->moves = 0;
  gc->BubbleHitCall();
  ASSERT_TRUE(run->StepUntil(120, [&] { return Shown(gc->continueDialog); }));
  gc->GameOverDialogSet();
  // Play time runs while the offer and the banner show; a play of 59.9 s reports 59.
  ASSERT_TRUE(run->StepUntil(200, [&] { return gc->endStartTimer < 0.01f; }));
  gc->playTime = 59.9f;
  ASSERT_TRUE(run->StepUntil(10, [&] { return Shown(gc->gameOverDialog); }));
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return server.Count() >= 1; }));
  // The reply is handled before the play scene goes away with the test.
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return run->app().ActiveRoutineCount() == 0; }));
  std::map<std::string, std::string> f;
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  for (const auto& [k, v] : requests[0].fields) f[k] = v;
  EXPECT_EQ(f["result"], "1");
  EXPECT_EQ(f["star"], "0");
  EXPECT_EQ(f["play_time"], "59");
}

TEST_F(WholeStage, DrawnPlayFromTheFirstShotToTheClearResult) {
  engine::testing::RunnerOptions options;
  options.draw_pixels = true;
  Open(1, kTwoGroups, options);
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  const auto shot = [&](const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("purrvale_turn_" + name + ".png")).string();
    EXPECT_TRUE(render->SaveScreenshot(path)) << path;
  };
  shot("start");
  const ShootBubble* loaded = gc->shootBubbleTemp.get();
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(ShootAt(SlotWorld(loaded->intShootType == 3 ? 2 : 8, 0)));
  run->Step(3);
  shot("after_first");
  loaded = gc->shootBubbleTemp.get();
  ASSERT_TRUE(ShootAt(SlotWorld(loaded->intShootType == 3 ? 2 : 8, 0)));
  ASSERT_TRUE(GameController::ClearFlg);
  ASSERT_TRUE(run->StepUntil(400, [&] { return gc->finishBubbleList.size() >= 6; }));
  run->Step(20);
  shot("finish");
  ASSERT_TRUE(run->StepUntil(2400, [&] { return Shown(gc->clearDialog); }));
  run->StepSeconds(2);
  shot("result");
  EXPECT_GE(SaveData::StarLoad(1), 1);
}

}  // namespace
