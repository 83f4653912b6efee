// Lives and tickets: spending, the recovery catch-up, the rest time, the counters and the
// cycle cost chooser. Both stocks run through the same cases.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/testing/runner.h"
#include "engine/ui/canvas.h"
#include "foundation/recovering_stock.h"
#include "foundation/save_data.h"
#include "foundation/scene_building.h"
#include "worldmap/cycle_stage_dialog.h"
#include "worldmap/life_manager.h"
#include "worldmap/life_set.h"
#include "worldmap/ticket_chack_dialog.h"
#include "worldmap/ticket_manager.h"
#include "worldmap/ticket_set.h"

namespace {

using namespace std::chrono_literals;
using engine::DateText;
using engine::LocalDateTime;
using engine::TimePoint;

const LocalDateTime kStamp{2026, 12, 1, 9, 0, 0};

TimePoint StampPoint() { return *DateText::FromLocal(kStamp); }

// One stock seen through its own operations, so every case runs on lives and on tickets.
struct Stock {
  const char* name;
  int (*count)();
  void (*setCount)(int);
  void (*setMax)(int);
  std::string (*useTime)();
  void (*setUseTime)(std::string_view);
  bool (*use)();
  int (*rest)();
  int (*catchUp)();
  void (*initialize)();
  void (*setRepairTime)(int);
};

const Stock kLives{"Lives",
                   [] { return SaveData::Life(); },
                   [](int v) { SaveData::Life(v); },
                   [](int v) { SaveData::LifeMax(v); },
                   [] { return SaveData::LifeUseTime(); },
                   [](std::string_view v) { SaveData::LifeUseTime(v); },
                   [] { return LifeManager::LifeUse(); },
                   [] { return LifeManager::RestTime(); },
                   [] { return LifeManager::CatchUpLives(); },
                   [] { LifeManager::InitializeLives(); },
                   [](int s) { LifeManager::LifeRepairTime(s); }};
const Stock kTickets{"Tickets",
                     [] { return SaveData::Ticket(); },
                     [](int v) { SaveData::Ticket(v); },
                     [](int v) { SaveData::TicketMax(v); },
                     [] { return SaveData::TicketUseTime(); },
                     [](std::string_view v) { SaveData::TicketUseTime(v); },
                     [] { return TicketManager::TicketUse(); },
                     [] { return TicketManager::RestTime(); },
                     [] { return TicketManager::CatchUpTickets(); },
                     [] { TicketManager::InitializeTickets(); },
                     [](int s) { TicketManager::TicketRepairTime(s); }};

void PrintTo(const Stock& s, std::ostream* os) { *os << s.name; }

// A store of its own and a clock held still, moved by hand.
class StockTest : public ::testing::TestWithParam<Stock> {
 protected:
  void SetUp() override {
    engine::Prefs::Install(&store);
    engine::Clock::SetFixed(StampPoint());
  }
  void TearDown() override {
    engine::Clock::Set(nullptr);
    engine::Prefs::Install(nullptr);
  }
  // The clock `offset` after the stamp (negative: before it).
  static void ClockAt(std::chrono::milliseconds offset) { engine::Clock::SetFixed(StampPoint() + offset); }
  static std::string At(std::chrono::seconds offset) { return DateText::Format(StampPoint() + offset); }

  engine::KeyValueStore store;
};

struct CatchUpCase {
  const char* name;
  int countBefore;
  std::chrono::milliseconds elapsed;
  int countAfter;
  std::chrono::seconds stampAfter;  // from the original stamp
  int restAfter;
};

class StockCatchUp : public StockTest {};

TEST_P(StockCatchUp, GivesOneUnitPerFullIntervalAndMovesTheStampByWholeIntervals) {
  const Stock& s = GetParam();
  const CatchUpCase cases[] = {
      {"just under one interval", 4, 299900ms, 4, 0s, 1},
      {"exactly one interval gives nothing yet", 4, 300000ms, 4, 0s, 0},
      {"just over one interval", 4, 300001ms, 5, 300s, 300},
      {"a long absence keeps the running part", 2, 1000000ms, 5, 900s, 200},
      {"a long absence stops at the maximum", 4, 1000000ms, 5, 300s, 0},
      {"a clock set back gives nothing and loses nothing", 3, -100000ms, 3, 0s, 400},
  };
  for (const CatchUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    s.setCount(c.countBefore);
    s.setUseTime(At(0s));
    ClockAt(c.elapsed);
    s.catchUp();
    EXPECT_EQ(s.count(), c.countAfter);
    EXPECT_EQ(s.useTime(), At(c.stampAfter));
    // 1000 s, 3 back: the stamp ends 100 s ago, so 200 s remain of the running interval.
    EXPECT_EQ(s.rest(), c.restAfter);
  }
}

TEST_P(StockCatchUp, ANewIntervalAppliesToTheSameStamp) {
  const Stock& s = GetParam();
  s.setCount(3);
  s.setUseTime(At(0s));
  ClockAt(400s);
  s.setRepairTime(3600);
  EXPECT_EQ(s.catchUp(), 0);
  EXPECT_EQ(s.rest(), 3200);
  s.setRepairTime(100);
  EXPECT_EQ(s.catchUp(), 2);
  EXPECT_EQ(s.count(), 5);
  EXPECT_EQ(s.useTime(), At(200s));
}

TEST_P(StockCatchUp, AStockAboveItsMaximumDoesNotRecoverOrReadItsStamp) {
  const Stock& s = GetParam();
  s.setCount(10);
  s.setUseTime("not a date");
  ClockAt(10000s);
  EXPECT_EQ(s.catchUp(), 0);
  EXPECT_EQ(s.count(), 10);
  EXPECT_EQ(s.useTime(), "not a date");
}

TEST_P(StockCatchUp, AnUnreadableStampGivesNothingAndCountsFromNow) {
  const Stock& s = GetParam();
  s.setCount(2);
  s.setUseTime("2026/13/45 99:00:00");
  ClockAt(1000s);
  EXPECT_EQ(s.catchUp(), 0);
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(s.useTime(), At(1000s));
  EXPECT_EQ(s.rest(), 300);
}

TEST_P(StockCatchUp, InitializeStampsAMissingUseTimeAndFlushesIt) {
  const Stock& s = GetParam();
  ASSERT_EQ(s.useTime(), "");
  s.initialize();
  EXPECT_EQ(s.useTime(), At(0s));
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(s.count(), 5);
  EXPECT_EQ(s.rest(), 300) << "full: the stamp is only written, nothing counts down";
}

INSTANTIATE_TEST_SUITE_P(Both, StockCatchUp, ::testing::Values(kLives, kTickets),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpendCase {
  const char* name;
  int countBefore;
  bool paid;
  int countAfter;
  bool stamped;
};

class StockSpend : public StockTest {};

TEST_P(StockSpend, SpendsWhenCoveredAndStampsOnlyWhenLeavingFull) {
  const Stock& s = GetParam();
  const SpendCase cases[] = {
      {"from full", 5, true, 4, true},
      {"while recovering keeps the running interval", 3, true, 2, false},
      {"nothing to spend", 0, false, 0, false},
      {"above the maximum", 10, true, 9, false},
      {"down to the maximum", 6, true, 5, false},
  };
  for (const SpendCase& c : cases) {
    SCOPED_TRACE(c.name);
    s.setCount(c.countBefore);
    s.setUseTime(At(-1000s));
    ClockAt(0s);
    EXPECT_EQ(s.use(), c.paid);
    EXPECT_EQ(s.count(), c.countAfter);
    EXPECT_EQ(s.useTime(), c.stamped ? At(0s) : At(-1000s));
    if (c.stamped) {
      EXPECT_FALSE(store.HasUnsavedChanges()) << "the stamp is flushed";
    }
  }
}

TEST_P(StockSpend, TheUnitSpentFromFullReturnsOnlyAfterMoreThanOneInterval) {
  const Stock& s = GetParam();
  ASSERT_TRUE(s.use());
  EXPECT_EQ(s.rest(), 300);
  ClockAt(300s);
  s.catchUp();
  EXPECT_EQ(s.count(), 4);
  EXPECT_EQ(s.rest(), 0);
  ClockAt(301s);
  s.catchUp();
  EXPECT_EQ(s.count(), 5);
}

INSTANTIATE_TEST_SUITE_P(Both, StockSpend, ::testing::Values(kLives, kTickets),
                         [](const auto& info) { return std::string(info.param.name); });

class LifeCountedUse : public StockTest {};

TEST_F(LifeCountedUse, TwoLivesFromFullStampOnceAndComeBackOneIntervalApart) {
  ASSERT_TRUE(LifeManager::IsLifeHave(2));
  EXPECT_TRUE(LifeManager::LifeUse(2));
  EXPECT_EQ(SaveData::Life(), 3);
  EXPECT_EQ(SaveData::LifeUseTime(), At(0s));
  ClockAt(301s);
  LifeManager::CatchUpLives();
  EXPECT_EQ(SaveData::Life(), 4);
  ClockAt(601s);
  LifeManager::CatchUpLives();
  EXPECT_EQ(SaveData::Life(), 5);
}

TEST_F(LifeCountedUse, AUseLargerThanTheStockChangesNothing) {
  SaveData::Life(1);
  EXPECT_FALSE(LifeManager::IsLifeHave(2));
  EXPECT_FALSE(LifeManager::LifeUse(2));
  EXPECT_FALSE(LifeManager::LifeUse(-3)) << "a negative use adds nothing";
  EXPECT_EQ(SaveData::Life(), 1);
  EXPECT_EQ(SaveData::LifeUseTime(), "");
}

TEST(NaiveSeconds, CountsLocalDatesAsIfTheyWereUtc) {
  struct Case {
    LocalDateTime t;
    long long seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{2000, 2, 29, 12, 0, 0}, 951825600},
      {{2026, 12, 31, 23, 59, 59}, 1798761599},
      {{2027, 1, 1, 0, 0, 0}, 1798761600},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecoveringStock::NaiveSeconds(c.t), c.seconds) << c.seconds;
    EXPECT_EQ(RecoveringStock::FromNaiveSeconds(c.seconds), c.t) << c.seconds;
  }
}

TEST(StockRestText, ShowsFullOrMinutesAndSecondsWithoutHours) {
  struct Case {
    bool full;
    int rest;
    const char* text;
  } cases[] = {
      {true, 120, "已满"}, {false, 300, "05:00"}, {false, 0, "00:00"},   {false, 59, "00:59"},
      {false, 61, "01:01"}, {false, 3599, "59:59"}, {false, 3661, "01:01"}, {false, 400, "06:40"},
  };
  for (const Case& c : cases) EXPECT_EQ(StockRestText(c.full, c.rest), c.text) << c.rest;
}

// ---- the components in a scene ----

class StockScene : public ::testing::Test {
 protected:
  StockScene() {
    run.SetScenes({{"Main", [] {
                      engine::Transform& canvas = *SceneBuilding::CanvasScene(engine::Color::white(), "ui/loading_background");
                      BuildLifeSet(canvas, {-200, 560});
                      BuildTicketSet(canvas, {100, 560});
                      engine::GameObject* managers = engine::GameObject::Create("Managers");
                      managers->AddComponent<LifeManager>();
                      managers->AddComponent<TicketManager>();
                    }}});
  }
  void Open() {
    run.LoadScene(0);
    run.Step();
    life = engine::FindObjectOfType<LifeSet>();
    ticket = engine::FindObjectOfType<TicketSet>();
    ASSERT_NE(life, nullptr);
    ASSERT_NE(ticket, nullptr);
  }

  engine::testing::Runner run{[] {
    engine::testing::RunnerOptions o;
    o.clock_follows_frames = false;
    return o;
  }()};
  LifeSet* life = nullptr;
  TicketSet* ticket = nullptr;
};

TEST_F(StockScene, AFreshInstallIsFullStampedAndShowsFull) {
  Open();
  EXPECT_NE(SaveData::LifeUseTime(), "");
  EXPECT_NE(SaveData::TicketUseTime(), "");
  EXPECT_EQ(life->lifeNumText->text(), "5");
  EXPECT_EQ(life->lifeRestTimeText->text(), "已满");
  EXPECT_EQ(ticket->ticketNumText->text(), "5");
  EXPECT_EQ(ticket->ticketRestTimeText->text(), "已满");
}

TEST_F(StockScene, CountersCountDownAndTheManagersCatchUpEveryFrame) {
  Open();
  ASSERT_TRUE(LifeManager::LifeUse());
  ASSERT_TRUE(TicketManager::TicketUse());
  run.Step();
  EXPECT_EQ(life->lifeNumText->text(), "4");
  EXPECT_EQ(life->lifeRestTimeText->text(), "05:00");
  EXPECT_EQ(ticket->ticketRestTimeText->text(), "05:00");
  run.AdvanceClock(100s);
  run.Step();
  EXPECT_EQ(life->lifeRestTimeText->text(), "03:20");
  run.AdvanceClock(201s);
  // The counters were made before the managers, so they show a catch-up a frame later.
  run.Step(2);
  EXPECT_EQ(SaveData::Life(), 5);
  EXPECT_EQ(SaveData::Ticket(), 5);
  EXPECT_EQ(life->lifeNumText->text(), "5");
  EXPECT_EQ(life->lifeRestTimeText->text(), "已满");
}

TEST_F(StockScene, AResumeCatchesUpAtOnceBeforeTheNextFrame) {
  Open();
  SaveData::Life(1);
  SaveData::LifeUseTime(DateText::Format(engine::Clock::Now()));
  run.AdvanceClock(650s);
  run.app().SetPaused(true);
  EXPECT_EQ(SaveData::Life(), 1) << "nothing happens on pause";
  run.app().SetPaused(false);
  EXPECT_EQ(SaveData::Life(), 3);
}

// ---- the cycle cost chooser ----

class CostChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    run.SetScenes({{"Main", [this] {
                      engine::Transform& canvas = *SceneBuilding::CanvasScene(engine::Color::white(), "ui/loading_background");
                      chooser = BuildTicketChackDialog(canvas, {0, 0});
                      for (int i = 0; i < 2; ++i) {
                        engine::GameObject* d = engine::GameObject::Create("Dialog" + std::to_string(i));
                        d->SetActive(false);
                        chooser->openDialog[static_cast<size_t>(i)] = d;
                      }
                    }}});
    run.LoadScene(0);
    run.Step();
    CycleStageDialog::useTicket = false;
    CycleStageDialog::notTicketLife = false;
  }
  void TearDown() override {
    CycleStageDialog::useTicket = false;
    CycleStageDialog::notTicketLife = false;
  }
  engine::testing::Runner run;
  TicketChackDialog* chooser = nullptr;
};

TEST_F(CostChooser, PaysWithATicketElseTwoLivesElseNothing) {
  struct Case {
    int tickets, lives;
    bool useTicket, notTicketLife;
    size_t sprite;
  } cases[] = {
      {1, 0, true, false, 0},
      {0, 2, false, false, 1},
      {0, 1, false, true, 0},
      // With a ticket the lives flag keeps what the last decision left.
      {3, 5, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tickets) + " tickets, " + std::to_string(c.lives) + " lives");
    SaveData::Ticket(c.tickets);
    SaveData::Life(c.lives);
    chooser->UseTicketSet();
    EXPECT_EQ(CycleStageDialog::useTicket, c.useTicket);
    EXPECT_EQ(CycleStageDialog::notTicketLife, c.notTicketLife);
    EXPECT_EQ(chooser->useIcon[0]->sprite(), chooser->useItemSprites[c.sprite]);
  }
}

TEST_F(CostChooser, OpensTheDialogOfTheEarlierDecisionThenDecidesAgain) {
  CycleStageDialog::useTicket = true;
  SaveData::Ticket(0);
  chooser->HasTicketSelectDialog();
  EXPECT_TRUE(chooser->openDialog[0]->activeSelf());
  EXPECT_FALSE(chooser->openDialog[1]->activeSelf());
  EXPECT_FALSE(CycleStageDialog::useTicket);
  chooser->HasTicketSelectDialog();
  EXPECT_TRUE(chooser->openDialog[1]->activeSelf());
}

}  // namespace
