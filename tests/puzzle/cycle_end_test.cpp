#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "foundation/save_data.h"
#include "foundation/ticket_stock.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/cycle_fixture.h"
#include "tests/server/test_server.h"

namespace {

using Row = GameController::CycleResultRow;

engine::Transform* FindDeep(engine::Transform& t, const std::string& name) {
  for (int i = 0; i < t.childCount(); ++i) {
    engine::Transform* c = t.GetChild(i);
    if (c->gameObject().name() == name) return c;
    if (engine::Transform* d = FindDeep(*c, name)) return d;
  }
  return nullptr;
}

// The words a player sees on an object: the texts shown under it.
std::string ShownWords(const engine::GameObject& root) {
  std::string words;
  const auto walk = [&words](const engine::Transform& t, const auto& self) -> void {
    const engine::Text* text = t.gameObject().GetComponent<engine::Text>();
    if (text != nullptr && t.gameObject().activeInHierarchy()) words += text->text() + "|";
    for (int i = 0; i < t.childCount(); ++i) self(*t.GetChild(i), self);
  };
  walk(root.transform(), walk);
  return words;
}


class CycleEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    gc = cycle_fixture::OpenCycleScene(run);
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(GameController::CycleMode);
  }
  void TearDown() override { GameController::CycleMode = false; }
  void Won(std::array<int, 7> counts) {
    for (size_t k = 0; k < counts.size(); ++k) gc->itemGet[k] = counts[k];
  }
  struct Stock {
    int penetration, colourChange, almighty, life, ticket, diamond, piece;
    bool operator==(const Stock&) const = default;
  };
  static Stock Saved() {
    return {SaveData::ItemPenetrationHave(), SaveData::ItemColorChangeHave(), SaveData::ItemAlmightyHave(),
            SaveData::Life(), SaveData::Ticket(), SaveData::Diamond(), SaveData::DiamondPiace()};
  }
  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;
};

TEST_F(CycleEnd, CreditsEveryKindAndListsTheRowsInDisplayOrder) {
  SaveData::Life(5);
  SaveData::Ticket(5);
  const Stock before = Saved();
  Won({1, 2, 3, 4, 5, 6, 7});
  gc->CycleEnd();
  EXPECT_TRUE(GameController::EndFlg);
  // Lives and tickets go past their maximum of 5.
  EXPECT_EQ(Saved(), (Stock{before.penetration + 1, before.colourChange + 2, before.almighty + 3, 9, 10,
                            before.diamond + 6, before.piece + 7}));
  const std::vector<Row> rows = {{0, 3, 0}, {1, 1, 1}, {2, 2, 2}, {3, 4, 3}, {4, 5, 4}, {5, 6, 5}, {6, 7, 6}};
  EXPECT_EQ(gc->cycleResultRows, rows);
  EXPECT_FALSE(gc->cycleEndNothingItemParent && gc->cycleEndNothingItemParent->activeSelf());
}

TEST_F(CycleEnd, TwoKindsGiveTwoRowsAndNoRewardsShowTheEmptyPanel) {
  Won({0, 0, 0, 1, 0, 0, 3});
  const int lives = SaveData::Life();
  gc->CycleEnd();
  EXPECT_EQ(gc->cycleResultRows, (std::vector<Row>{{3, 1, 0}, {6, 3, 1}}));
  EXPECT_EQ(SaveData::Life(), lives + 1);

  GameController* empty = cycle_fixture::OpenCycleScene(run);
  ASSERT_NE(empty, nullptr);
  empty->cycleEndNothingItemParent = engine::Ref<engine::GameObject>(&empty->gameObject());
  const Stock before = Saved();
  empty->CycleEnd();
  EXPECT_TRUE(empty->cycleResultRows.empty());
  EXPECT_EQ(Saved(), before);
  EXPECT_TRUE(empty->gameObject().activeSelf());
}

struct BestCase {
  const char* name;
  int stored;
  int score;
  bool newBest;
};

class CycleBest : public CycleEnd, public ::testing::WithParamInterface<BestCase> {};

TEST_P(CycleBest, OnlyAStrictlyHigherScoreIsANewBest) {
  const BestCase& c = GetParam();
  SaveData::CycleBestScore(c.stored);
  SaveData::CycleBestScoreTime("");
  engine::Clock::SetFixed(*engine::DateText::Parse("2026/12/27 20:15:00"));
  gc->score = c.score;
  gc->CycleEnd();
  EXPECT_EQ(gc->CycleHighScore(), c.newBest);
  EXPECT_EQ(SaveData::CycleBestScore(), c.newBest ? c.score : c.stored);
  EXPECT_EQ(SaveData::CycleBestScoreTime(), c.newBest ? "2026/12/27 20:15:00" : "");
  engine::Clock::Set({});
}

INSTANTIATE_TEST_SUITE_P(Table, CycleBest,
                         ::testing::Values(BestCase{"higher", 5000, 5001, true}, BestCase{"equal", 5000, 5000, false},
                                           BestCase{"lower", 5000, 100, false}, BestCase{"first", 0, 1, true},
                                           BestCase{"zero_on_zero", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CycleEnd, ShowsTheCyclesPageAfterItsResultOnce) {
  SaveData::TutorialSecondRecord(GameController::CycleStageNum, 0);
  ASSERT_GE(gc->tutorialSecondList.size(), 7u);
  engine::GameObject* page = gc->tutorialSecondList[6].get();
  ASSERT_NE(page, nullptr);
  gc->CycleEnd();
  EXPECT_TRUE(page->activeSelf());
  EXPECT_EQ(SaveData::TutorialSecondLoad(GameController::CycleStageNum), 1);

  page->SetActive(false);
  gc->TutorialSetSecond();  // as the next play's result would
  EXPECT_FALSE(page->activeSelf()) << "seen once already";
}

TEST_F(CycleEnd, RankingReloadsOnlyWithAUserName) {
  int reloads = 0;
  gc->reloadRanking = [&reloads] { ++reloads; };
  SaveData::UserName("");
  gc->CycleEnd();
  EXPECT_EQ(reloads, 0);

  GameController* named = cycle_fixture::OpenCycleScene(run);
  named->reloadRanking = [&reloads] { ++reloads; };
  SaveData::UserName("Mittens");
  named->CycleEnd();
  EXPECT_EQ(reloads, 1);
}

TEST_F(CycleEnd, ReportCarriesTheItemCountsInItsOwnOrder) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  Won({1, 2, 3, 4, 5, 6, 7});
  gc->score = 4321;
  gc->sendShootCount = 17;
  gc->continueCount = 2;
  gc->plusBallCount = 1;
  gc->CycleEnd();
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return server.Count() >= 1; }));
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return run->app().ActiveRoutineCount() == 0; }));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/CycleHistory/InsertGameCycleAddDiamondPiace");
  std::map<std::string, std::string> f;
  for (const auto& [k, v] : requests[0].fields) f[k] = v;
  EXPECT_EQ(f["score"], "4321");
  EXPECT_EQ(f["play_count"], "17");
  EXPECT_EQ(f["continue_count"], "3");
  const std::array<const char*, 7> items = {"1", "3", "2", "4", "5", "6", "7"};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(f["item" + std::to_string(i + 1) + "_count"], items[i]) << "item" << i + 1;
  }
}

// Rewards grown in pots belong to the player however the play is left.
struct ExitCase {
  const char* name;
  void (*leave)(GameController&);
};

class CycleExit : public CycleEnd, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CycleExit, LeavingEarlyCreditsThePotsRewardsOnce) {
  const int diamonds = SaveData::Diamond();
  const int pieces = SaveData::DiamondPiace();
  Won({0, 0, 0, 0, 0, 2, 1});
  GetParam().leave(*gc);
  EXPECT_EQ(SaveData::Diamond(), diamonds + 2);
  EXPECT_EQ(SaveData::DiamondPiace(), pieces + 1);
  // Every other way out afterwards finds nothing left to credit.
  gc->OnApplicationQuit();
  GameController::SceneChangeFlg = false;
  gc->StageButton();
  gc->CycleEnd();
  EXPECT_EQ(SaveData::Diamond(), diamonds + 2);
  EXPECT_EQ(SaveData::DiamondPiace(), pieces + 1);
  // And it was stored, not only held in memory.
  ASSERT_NE(engine::Prefs::Installed(), nullptr);
  EXPECT_FALSE(engine::Prefs::Installed()->HasUnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CycleExit,
    ::testing::Values(ExitCase{"stage_button", [](GameController& g) { g.StageButton(); }},
                      ExitCase{"quit", [](GameController& g) { g.OnApplicationQuit(); }},
                      ExitCase{"retry",
                               [](GameController& g) {
                                 SaveData::Ticket(3);
                                 CyclePaymentFlags::useTicket = true;
                                 g.CycleRetryButton();
                                 CyclePaymentFlags::useTicket = false;
                               }},
                      ExitCase{"result", [](GameController& g) { g.CycleEnd(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The continue offer in the cycle mode: taking it raises the board, refusing it ends the game.
TEST_F(CycleEnd, TheContinueOfferRaisesTheBoardOrEndsTheGame) {
  SaveData::Diamond(100);
  gc->cycleAddLine = 4;
  gc->cycleAddStart = true;
  gc->continueDialog->SetActive(true);
  gc->ContinueYesButton();
  EXPECT_EQ(gc->cycleContinueLine, 4);
  EXPECT_FALSE(gc->cycleAddStart) << "the timer waits for the next shot";
  EXPECT_FALSE(GameController::EndFlg);

  Won({0, 0, 0, 0, 0, 0, 2});
  const int pieces = SaveData::DiamondPiace();
  gc->continueDialog->SetActive(true);
  gc->ContinueNoButton();
  EXPECT_TRUE(GameController::EndFlg);
  EXPECT_EQ(SaveData::DiamondPiace(), pieces + 2);
  EXPECT_EQ(gc->cycleResultRows, (std::vector<Row>{{6, 2, 0}}));
}

// The offer and the notice after it say what a continue gives in each mode: the board back
// up four rows on the cycle board (it has no moves to give), five more moves on a stage.
struct ContinueWordsCase {
  const char* name;
  bool cycle;
  const char* says;
  const char* never;
};

class ContinueWords : public ::testing::TestWithParam<ContinueWordsCase> {
 protected:
  void TearDown() override {
    run.reset();
    GameController::CycleMode = false;
  }
  std::unique_ptr<engine::testing::Runner> run;
};

TEST_P(ContinueWords, OfferAndNoticeSayWhatTheContinueGives) {
  const ContinueWordsCase& c = GetParam();
  GameController* gc = nullptr;
  if (c.cycle) {
    gc = cycle_fixture::OpenCycleScene(run);
  } else {
    game_fixture::OpenGameScene(run, 1);
    gc = GameSceneController();
  }
  ASSERT_NE(gc, nullptr);
  SaveData::Diamond(100);
  gc->Continue();
  run->Step();
  const std::string offer = ShownWords(*gc->continueDialog);
  EXPECT_NE(offer.find(c.says), std::string::npos) << offer;
  EXPECT_EQ(offer.find(c.never), std::string::npos) << offer;
  gc->ContinueYesButton();
  run->Step();
  ASSERT_TRUE(gc->betweenContinueDialog->activeSelf());
  const std::string notice = ShownWords(*gc->betweenContinueDialog);
  EXPECT_NE(notice.find(c.says), std::string::npos) << notice;
  EXPECT_EQ(notice.find(c.never), std::string::npos) << notice;
}

INSTANTIATE_TEST_SUITE_P(Modes, ContinueWords,
                         ::testing::Values(ContinueWordsCase{"Cycle", true, "退后 4 行", "5 步"},
                                           ContinueWordsCase{"Stage", false, "5 步", "退后"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The result a player sees: the score, one icon and count per reward won in display order
// (or the empty panel), and the way back to the map.
TEST_F(CycleEnd, TheResultShowsTheScoreAndTheRewardsWonInDisplayOrder) {
  gc->score = 12345;
  Won({0, 0, 0, 1, 0, 0, 3});  // a life and three diamond pieces
  gc->CycleEnd();
  run->Step();
  ASSERT_NE(gc->cycleEndDialog.get(), nullptr);
  EXPECT_TRUE(gc->cycleEndDialog->activeInHierarchy());
  const std::string words = ShownWords(*gc->cycleEndDialog);
  EXPECT_NE(words.find("12,345"), std::string::npos) << words;
  EXPECT_FALSE(gc->cycleEndNothingItemParent->activeInHierarchy());
  engine::Transform* rows = gc->cycleEndDialog->transform().Find("Rewards");
  if (rows == nullptr) rows = FindDeep(gc->cycleEndDialog->transform(), "Rewards");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->childCount(), 2);
  // The life (display position 3) left of the pieces (position 6), each with its count.
  EXPECT_EQ(rows->GetChild(0)->gameObject().name(), "Row3");
  EXPECT_EQ(rows->GetChild(1)->gameObject().name(), "Row6");
  EXPECT_LT(rows->GetChild(0)->localPosition().x, rows->GetChild(1)->localPosition().x);
  EXPECT_EQ(ShownWords(rows->GetChild(0)->gameObject()), "x1|");
  EXPECT_EQ(ShownWords(rows->GetChild(1)->gameObject()), "x3|");
  // The cycle's page after the result stands over the result, not under it.
  ASSERT_GT(gc->tutorialSecondList.size(), 6u);
  engine::GameObject* page = gc->tutorialSecondList[6].get();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->activeSelf());
  EXPECT_GT(page->transform().GetSiblingIndex(), gc->cycleEndDialog->transform().GetSiblingIndex());

  engine::Transform* back = FindDeep(gc->cycleEndDialog->transform(), "StageButton");
  ASSERT_NE(back, nullptr);
  for (const auto& click : back->gameObject().GetComponent<engine::Button>()->onClick) click();
  EXPECT_TRUE(GameController::SceneChangeFlg);
  GameController::SceneChangeFlg = false;
}

TEST_F(CycleEnd, AResultWithoutRewardsShowsTheEmptyPanelOnly) {
  gc->CycleEnd();
  run->Step();
  EXPECT_TRUE(gc->cycleEndNothingItemParent->activeInHierarchy());
  engine::Transform* rows = FindDeep(gc->cycleEndDialog->transform(), "Rewards");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->childCount(), 0);
}

TEST_F(CycleEnd, UnpaidRetryCreditsNothingYet) {
  const int pieces = SaveData::DiamondPiace();
  Won({0, 0, 0, 0, 0, 0, 4});
  SaveData::Ticket(0);
  SaveData::Life(0);
  CyclePaymentFlags::useTicket = true;
  gc->CycleRetryButton();
  CyclePaymentFlags::useTicket = false;
  EXPECT_EQ(SaveData::DiamondPiace(), pieces);
  EXPECT_FALSE(gc->cycleRewardsCredited);
}

}  // namespace
