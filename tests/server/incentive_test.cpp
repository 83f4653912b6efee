#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "server/incentive.h"
#include "server/incentive_controller.h"
#include "server/platform_info.h"
#include "tests/server/test_server.h"

namespace {

using Ovrix::Incentive;
using Ovrix::IncentiveDto;
using Ovrix::IncentiveList;

IncentiveDto Promo(int id, int spot, int interval, int firstView = 0, bool last = false) {
  IncentiveDto d;
  d.id = id;
  d.spot = spot;
  d.active = true;
  d.interval = interval;
  d.firstView = firstView;
  d.last = last;
  d.title = "promo " + std::to_string(id);
  return d;
}

int CounterOf(const IncentiveDto& d, const char* add) {
  return engine::Prefs::GetInt(*Incentive::GetKey(&d, add), 0);
}

class PromotionJudge : public ::testing::Test {
 protected:
  PromotionJudge() {
    engine::Prefs::DeleteAll();
    engine::Clock::SetFixed(*engine::DateText::Parse("2026/12/01 09:00:00"));
    Ovrix::PlatformInfo::SetSystemLanguage([this] { return language_; });
  }
  ~PromotionJudge() override {
    Ovrix::PlatformInfo::SetSystemLanguage({});
    engine::Clock::Set(nullptr);
    engine::Prefs::DeleteAll();
    Incentive::DefaultIncentive.reset();
  }
  std::string language_ = "Japanese";
};

TEST_F(PromotionJudge, CounterKeysJoinIdSpotAndName) {
  IncentiveDto d = Promo(7, 1, 0);
  EXPECT_EQ(*Incentive::GetKey(&d, "intervalKey"), "Ovrix.Incentive.IncentiveDto.Judge.,id:7,spot:1.intervalKey");
  EXPECT_EQ(*Incentive::GetKey(&d, ""), "Ovrix.Incentive.IncentiveDto.Judge.,id:7,spot:1");
  EXPECT_FALSE(Incentive::GetKey(nullptr, "lastKey"));
}

// One promotion judged again and again; `lastAfter` calls Last after that judge (1-based).
struct JudgeScenario {
  const char* name;
  IncentiveDto dto;
  std::vector<bool> offers;
  int lastAfter;
  int firstViewKey, lastKey, intervalKey, lastIntervalKey;  // counters after the run
};

class JudgeScenarios : public PromotionJudge, public ::testing::WithParamInterface<JudgeScenario> {};

TEST_P(JudgeScenarios, OffersAndCountsAsTheRulesSay) {
  const JudgeScenario& s = GetParam();
  Incentive incentive;
  for (std::size_t k = 0; k < s.offers.size(); ++k) {
    EXPECT_EQ(incentive.Judge(&s.dto), s.offers[k]) << "judge " << k + 1;
    if (static_cast<int>(k) + 1 == s.lastAfter) Incentive::Last(&s.dto);
  }
  EXPECT_EQ(CounterOf(s.dto, "firstViewKey"), s.firstViewKey);
  EXPECT_EQ(CounterOf(s.dto, "lastKey"), s.lastKey);
  EXPECT_EQ(CounterOf(s.dto, "intervalKey"), s.intervalKey);
  EXPECT_EQ(CounterOf(s.dto, "lastIntervalKey"), s.lastIntervalKey);
}

// What the judge and Last count is written to the file at once: a store on disk, its
// unsaved changes dropped and the file opened again, still holds every counter.
TEST_P(JudgeScenarios, CountersReachTheFile) {
  const JudgeScenario& s = GetParam();
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("purrvale-promotion-" + std::to_string(::getpid()) + "-" + s.name + ".db");
  std::filesystem::remove(file);
  engine::KeyValueStore* before = engine::Prefs::Installed();
  {
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    engine::Prefs::Install(&store);
    Incentive incentive;
    for (std::size_t k = 0; k < s.offers.size(); ++k) {
      incentive.Judge(&s.dto);
      if (static_cast<int>(k) + 1 == s.lastAfter) Incentive::Last(&s.dto);
    }
    store.Abandon();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(CounterOf(s.dto, "firstViewKey"), s.firstViewKey);
    EXPECT_EQ(CounterOf(s.dto, "lastKey"), s.lastKey);
    EXPECT_EQ(CounterOf(s.dto, "intervalKey"), s.intervalKey);
    EXPECT_EQ(CounterOf(s.dto, "lastIntervalKey"), s.lastIntervalKey);
    engine::Prefs::Install(before);
  }
  std::filesystem::remove(file);
}

IncentiveDto Inactive() {
  IncentiveDto d = Promo(3, 1, 0);
  d.active = false;
  return d;
}
IncentiveDto Windowed(const char* start, const char* end) {
  IncentiveDto d = Promo(4, 1, -1);
  if (start) d.start = start;
  if (end) d.end = end;
  return d;
}
IncentiveDto WithLanguage(const char* filter) {
  IncentiveDto d = Promo(5, 1, 0);
  d.language = filter;
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JudgeScenarios,
    ::testing::Values(
        JudgeScenario{"OnceOnly", Promo(1, 1, -1), {true, false, false}, 0, 0, 0, -2, 0},
        JudgeScenario{"EveryJudgeUntilTaken", Promo(1, 1, 0, 0, true), {true, true, false, false}, 2, 0, 1, 0, 0},
        JudgeScenario{"TakingChangesNothingWithoutLast", Promo(1, 1, 0, 0, false), {true, true, true}, 1, 0, 1, 0, 0},
        JudgeScenario{"EveryFourthJudge", Promo(1, 1, 3),
                      {true, false, false, false, true, false, false, false, true}, 0, 0, 0, 1, 1},
        JudgeScenario{"FirstViewsPassedOver", Promo(1, 1, 0, 2), {false, false, true, true}, 0, 2, 0, 0, 0},
        JudgeScenario{"FirstViewsThenOnce", Promo(1, 1, -1, 1), {false, true, false}, 0, 1, 0, -2, 0},
        JudgeScenario{"IntervalOneEverySecond", Promo(1, 1, 1), {true, false, true, false}, 0, 0, 0, 2, 1},
        JudgeScenario{"InactiveNeverAndNoCounters", Inactive(), {false, false}, 0, 0, 0, 0, 0},
        JudgeScenario{"StartInTheFutureMovesNoCounter", Windowed("2026/12/02 00:00:00", nullptr), {false, false}, 0,
                      0, 0, 0, 0},
        JudgeScenario{"EndPassedMovesNoCounter", Windowed(nullptr, "2026/11/30 23:59:59"), {false}, 0, 0, 0, 0, 0},
        JudgeScenario{"InsideItsWindow", Windowed("2026/11/01 00:00:00", "2026/12/31 23:59:59"), {true, false}, 0,
                      0, 0, -2, 0},
        JudgeScenario{"EmptyDatesAreOpen", Windowed("", ""), {true}, 0, 0, 0, -2, 0},
        JudgeScenario{"LanguageFilterKeepsCountersStill", WithLanguage("!japanese"), {false, false}, 0, 0, 0, 0,
                      0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
  const char* filter;
  const char* device;
  bool admitted;
};

class LanguageFilter : public PromotionJudge, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageFilter, AdmitsTheDevicesItNames) {
  language_ = GetParam().device;
  IncentiveDto d = Promo(1, 1, 0);
  d.language = GetParam().filter;
  EXPECT_EQ(d.JudgeLanguage(), GetParam().admitted) << GetParam().filter << " on " << GetParam().device;
}

INSTANTIATE_TEST_SUITE_P(Table, LanguageFilter,
                         ::testing::Values(LanguageCase{"", "Korean", true},
                                           LanguageCase{"!japanese", "Japanese", false},
                                           LanguageCase{"!japanese", "English", true},
                                           LanguageCase{"japanese,english", "Korean", false},
                                           LanguageCase{"japanese,english", "English", true},
                                           LanguageCase{"!japanese,!english", "English", false},
                                           LanguageCase{"!japanese,!english", "ChineseSimplified", true},
                                           LanguageCase{"japanese,!english", "Japanese", true},
                                           LanguageCase{"japanese,!english", "Korean", false},
                                           LanguageCase{" Japanese ,\xE3\x80\x80" "English", "English", true},
                                           LanguageCase{",,chinese", "ChineseSimplified", false},
                                           LanguageCase{"chinesesimplified", "ChineseSimplified", true}));

// A listener that records what it was told.
class Listener final : public Ovrix::IncentiveEventBase {
 public:
  void OnJudge(bool judge, Ovrix::IncentiveController* c) override {
    IncentiveEventBase::OnJudge(judge, c);
    results.push_back(judge);
  }
  std::vector<bool> results;
};

class SpotJudge : public PromotionJudge {
 protected:
  engine::testing::Runner run_;
};

TEST_F(SpotJudge, HigherIdWinsAndEveryCandidatesCountersMove) {
  auto shared = std::make_shared<Incentive>();
  IncentiveDto low = Promo(3, 2, 2), high = Promo(8, 2, 2), other = Promo(9, 5, 2);
  shared->IncentiveDtoList(IncentiveList{high, std::nullopt, low, other});
  Incentive::DefaultIncentive = shared;

  auto* go = engine::GameObject::Create("promo");
  auto* controller = go->AddComponent<Ovrix::IncentiveController>();
  auto* listener = go->AddComponent<Listener>();
  controller->_spot = 2;
  controller->_incentiveEventList = {listener, nullptr};

  EXPECT_TRUE(controller->Judge());
  ASSERT_TRUE(controller->IncentiveDto());
  EXPECT_EQ(controller->IncentiveDto()->id, 8);
  EXPECT_EQ(CounterOf(low, "intervalKey"), 1);
  EXPECT_EQ(CounterOf(high, "intervalKey"), 1);
  EXPECT_EQ(CounterOf(other, "intervalKey"), 0);  // another spot: not judged
  EXPECT_FALSE(controller->Judge());              // both wait out their interval
  EXPECT_FALSE(controller->IncentiveDto());
  EXPECT_THAT(listener->results, ::testing::ElementsAre(true, false));
  EXPECT_EQ(listener->IncentiveController().get(), controller);

  // Two more judges wait out the interval of 2; the one after offers again.
  EXPECT_FALSE(controller->Judge());
  EXPECT_TRUE(controller->Judge());
  // Taking it through the listener marks the promotion the controller chose.
  listener->Last();
  EXPECT_EQ(CounterOf(high, "lastKey"), 1);
  EXPECT_EQ(CounterOf(low, "lastKey"), 0);
}

TEST_F(SpotJudge, NoListOrAnEmptyOneAnswersFalseWithoutTellingListeners) {
  auto* go = engine::GameObject::Create("promo");
  auto* controller = go->AddComponent<Ovrix::IncentiveController>();
  auto* listener = go->AddComponent<Listener>();
  controller->_incentiveEventList = {listener};
  EXPECT_FALSE(controller->Judge());  // no shared Incentive at all
  Incentive::DefaultIncentive = std::make_shared<Incentive>();
  EXPECT_FALSE(controller->Judge());  // no list yet
  Incentive::DefaultIncentive->IncentiveDtoList(IncentiveList{});
  EXPECT_FALSE(controller->Judge());  // an empty list
  EXPECT_TRUE(listener->results.empty());
}

TEST_F(SpotJudge, JudgeWithoutListenersCountsLikeAController) {
  Incentive incentive;
  IncentiveDto d = Promo(2, 1, 3);
  incentive.IncentiveDtoList(IncentiveList{d});
  std::optional<IncentiveDto> chosen;
  EXPECT_TRUE(incentive.Judge(1, chosen));
  EXPECT_EQ(chosen->id, 2);
  EXPECT_FALSE(incentive.Judge(1, chosen));
  EXPECT_FALSE(chosen);
  EXPECT_EQ(CounterOf(d, "intervalKey"), 2);
  EXPECT_EQ(CounterOf(d, "lastIntervalKey"), 1);
}

TEST_F(SpotJudge, UnreadableDateStopsTheJudgeThereAndIsLogged) {
  Incentive incentive;
  IncentiveDto first = Promo(9, 1, 0), broken = Windowed("next tuesday", nullptr), after = Promo(1, 1, -1);
  broken.id = 5;
  incentive.IncentiveDtoList(IncentiveList{first, broken, after});
  engine::LogCapture log;
  std::optional<IncentiveDto> chosen;
  EXPECT_TRUE(incentive.Judge(1, chosen));  // the one found before the broken entry
  EXPECT_EQ(chosen->id, 9);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "next tuesday"));
  EXPECT_EQ(CounterOf(after, "intervalKey"), 0);  // not reached
}

TEST_F(SpotJudge, DumpShowsFieldsAndCounters) {
  Incentive incentive;
  EXPECT_EQ(incentive.ToStringAll(), "IncentiveDtoList : null");
  incentive.IncentiveDtoList(IncentiveList{});
  EXPECT_EQ(incentive.ToStringAll(), "IncentiveDtoList.Count : 0");
  incentive.IncentiveDtoList(IncentiveList{Promo(6, 1, 0), std::nullopt});
  const std::string dump = incentive.ToStringAll();
  EXPECT_THAT(dump, ::testing::HasSubstr("\n[0] {\n\tid : 6,\n\tspot : 1,\n\tactive : True,"));
  EXPECT_THAT(dump, ::testing::HasSubstr("\n\tlastIntervalKey : 0,\n},"));
  EXPECT_THAT(dump, ::testing::EndsWith("\n[1] { null },"));
}

TEST_F(SpotJudge, DefaultIncentiveFetchesTheListSortedHighestIdFirst) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  server.RespondWith({200, R"({"eof":true,"incentiveList":[{"id":2,"spot":1},{"id":11,"spot":1},null,{"id":5}]})"});
  std::optional<Ovrix::IncentiveJson> got;
  Incentive::SetDefaultIncentive([&](std::optional<Ovrix::IncentiveJson> r) { got = std::move(r); });
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return got.has_value(); }));
  EXPECT_EQ(server.Requests().at(0).path, "/Incentive/GetIncentiveList");
  const auto& list = Incentive::DefaultIncentive->IncentiveDtoList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0]->id, 11);
  EXPECT_EQ((*list)[1]->id, 5);
  EXPECT_EQ((*list)[2]->id, 2);
  EXPECT_FALSE((*list)[3]);
  server.Stop();
}

TEST_F(SpotJudge, MissingListReplyLeavesTheListAbsentAndSkipsTheCallback) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  server.RespondWith({200, "<html>"});
  int calls = 0;
  Incentive::SetDefaultIncentive([&](std::optional<Ovrix::IncentiveJson>) { ++calls; });
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return server.Count() == 1; }));
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return run_.app().ActiveRoutineCount() == 0; }));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(Incentive::DefaultIncentive->IncentiveDtoList());
  server.Stop();
}

}  // namespace
