#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "foundation/debug_mode.h"
#include "foundation/main_manager.h"
#include "server/cycle_history.h"
#include "server/diamond_use_history.h"
#include "server/feed_back.h"
#include "server/game_history.h"
#include "server/history.h"
#include "server/platform_info.h"
#include "server/user.h"
#include "stagedata/stage_data.h"
#include "tests/server/test_server.h"

namespace {

using client_test::Fields;

class Reports : public ::testing::Test {
 protected:
  Reports() : table_(server_.Base()) {
    engine::Prefs::DeleteAll();
    Ovrix::PlatformInfo::SetAppVersion([] { return "1.4.2"; });
    MainManager::GenerateId("user-77");
  }
  ~Reports() override {
    server_.Stop();
    Ovrix::PlatformInfo::SetAppVersion({});
    SetDebugModeSource(nullptr);
    engine::Prefs::DeleteAll();
  }

  // Steps until the server has the report and the reply has been handled.
  client_test::Received SendAndReceive(const std::function<void()>& send) {
    const std::size_t before = server_.Count();
    send();
    EXPECT_TRUE(client_test::StepUntilDone(run_, [&] { return server_.Count() > before; }));
    EXPECT_TRUE(client_test::StepUntilDone(run_, [&] { return run_.app().ActiveRoutineCount() == 0; }));
    auto requests = server_.Requests();
    return requests.empty() ? client_test::Received{} : requests.back();
  }

  client_test::RecordingServer server_;
  client_test::UrlTable table_;
  engine::testing::Runner run_;
};

struct ReportCase {
  const char* name;
  std::function<void()> send;
  const char* path;
  Fields fields;
};

class EveryReport : public Reports, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(EveryReport, PostsItsFieldsInOrder) {
  SetDebugModeSource([] { return true; });
  const ReportCase& c = GetParam();
  client_test::Received r = SendAndReceive(c.send);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, c.path);
  EXPECT_EQ(r.fields, c.fields);
}

const std::string kVersion = std::to_string(StageData::StageVersion);

INSTANTIATE_TEST_SUITE_P(
    Table, EveryReport,
    ::testing::Values(
        // A stage lost with 7.9 s on the timer: the caller truncates to 7.
        ReportCase{"StagePlay",
                   [] { Ovrix::GameHistory::InsertGameNormal(42, 1, 12300, 0, 25, 30, 7, 1, 2, 3, 0, 1, 0, ""); },
                   "/GameHistory/InsertGameNormal",
                   {{"generate_id", "user-77"}, {"version", kVersion}, {"level", "42"}, {"result", "1"},
                    {"score", "12300"}, {"star", "0"}, {"play_count", "25"}, {"play_count_max", "30"},
                    {"play_time", "7"}, {"continue_count", "1"}, {"plusball_count", "2"}, {"item1", "3"},
                    {"item2", "0"}, {"item3", "1"}, {"debug", "1"}, {"sub_int", "0"}, {"sub_string", ""},
                    {"app_ver", "1.4.2"}}},
        ReportCase{"RewardedVideo",
                   [] {
                     Ovrix::GameHistory::InsertVideo(Ovrix::GameHistory::VideoTitleArray[0], 1, 0, 1, 42, 5, 0, "");
                   },
                   "/GameHistory/InsertVideo",
                   {{"generate_id", "user-77"}, {"type_name", "ブーストリトライ"}, {"type_id", "1"},
                    {"get_type", "0"}, {"get_num", "1"}, {"play_level", "42"}, {"play_count", "5"},
                    {"debug", "1"}, {"sub_int", "0"}, {"sub_string", ""}, {"app_ver", "1.4.2"}}},
        // Won 2 penetration items, 1 colour-change item and 3 diamond pieces.
        ReportCase{"CycleGame", [] { Ovrix::CycleHistory::InsertGameCycle(98000, 140, 2, 2, 0, 1, 0, 0, 0, 3); },
                   "/CycleHistory/InsertGameCycleAddDiamondPiace",
                   {{"generate_id", "user-77"}, {"score", "98000"}, {"play_count", "140"},
                    {"continue_count", "2"}, {"item1_count", "2"}, {"item2_count", "0"}, {"item3_count", "1"},
                    {"item4_count", "0"}, {"item5_count", "0"}, {"item6_count", "0"}, {"item7_count", "3"},
                    {"debug", "1"}, {"app_ver", "1.4.2"}}},
        // Here "debug" comes after "sub_string".
        ReportCase{"DiamondUse",
                   [] { Ovrix::DiamondUseHistory::InsertDiamondUse("コンテニュー 通常", 1, 10, 35, 0, ""); },
                   "/DiamondUseHistory/InsertDiamondUse",
                   {{"generate_id", "user-77"}, {"type_name", "コンテニュー 通常"}, {"type_id", "1"},
                    {"use_num", "10"}, {"rest_num", "35"}, {"sub_int", "0"}, {"sub_string", ""}, {"debug", "1"},
                    {"app_ver", "1.4.2"}}},
        ReportCase{"FeedBackComment", [] { Ovrix::FeedBack::Send("user-77", 1, "もっと猫を & more=cats", "1.4.2"); },
                   "/FeedBack/Send",
                   {{"generate_id", "user-77"}, {"type", "1"}, {"comment", "もっと猫を & more=cats"},
                    {"app_ver", "1.4.2"}}},
        ReportCase{"ErrorReport", [] { Ovrix::History().InsertError(1, "user-77", "test"); }, "/History/InsertError",
                   {{"spot", "1"}, {"userId", "user-77"}, {"error", "test"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reports, GoOutWithAnEmptyIdWhenNoneIsStored) {
  MainManager::GenerateId("");
  client_test::Received r = SendAndReceive([] { Ovrix::CycleHistory::InsertGameCycle(1, 1, 0, 0, 0, 0, 0, 0, 0, 0); });
  ASSERT_FALSE(r.fields.empty());
  EXPECT_EQ(r.fields[0], (Fields::value_type{"generate_id", ""}));
  EXPECT_EQ(r.fields.at(11), (Fields::value_type{"debug", "0"}));
}

TEST_F(Reports, ReplyWithServerErrorStillCountsAsSuccess) {
  server_.RespondWith({200, R"({"eof":false,"error":"duplicate"})"});
  std::string seen;
  bool failed = false;
  SendAndReceive([&] {
    Ovrix::GameHistory::InsertGameNormal(
        1, 0, 100, 3, 1, 10, 5, 0, 0, 0, 0, 0, 0, "", [&](const Ovrix::Json2::JsonBase& r) { seen = r.error; },
        [&] { failed = true; });
  });
  EXPECT_EQ(seen, "duplicate");
  EXPECT_FALSE(failed);
}

struct FailureCase {
  const char* name;
  std::function<void(Ovrix::FailureCallback)> send;
  const char* logLine;
};

class MissingReply : public Reports, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MissingReply, CallsTheFailureCallbackBeforeTheLogLine) {
  server_.RespondWith({200, ""});
  engine::LogCapture log;
  int linesAtFailure = -1;
  SendAndReceive([&] {
    GetParam().send([&] { linesAtFailure = log.Contains(GetParam().logLine) ? 1 : 0; });
  });
  EXPECT_EQ(linesAtFailure, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GetParam().logLine));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingReply,
    ::testing::Values(
        FailureCase{"InsertGameNormal",
                    [](Ovrix::FailureCallback f) {
                      Ovrix::GameHistory::InsertGameNormal(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", {}, f);
                    },
                    "InsertGameNormal : 通信失敗"},
        FailureCase{"InsertVideo",
                    [](Ovrix::FailureCallback f) { Ovrix::GameHistory::InsertVideo("x", 2, 1, 1, 0, 0, 0, "", {}, f); },
                    "InsertVideo : 通信失敗"},
        FailureCase{"InsertGameCycle",
                    [](Ovrix::FailureCallback f) {
                      Ovrix::CycleHistory::InsertGameCycle(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, f);
                    },
                    "InsertGameCycle : 通信失敗"},
        FailureCase{"InsertDiamondUse",
                    [](Ovrix::FailureCallback f) {
                      Ovrix::DiamondUseHistory::InsertDiamondUse("x", 2, 1, 0, 0, "", {}, f);
                    },
                    "InsertDiamondUse : 通信失敗"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reports, MissingReplyWithoutCallbacksOnlyLogs) {
  server_.RespondWith({200, "not json"});
  engine::LogCapture log;
  SendAndReceive([] { Ovrix::GameHistory::InsertGameNormal(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""); });
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "InsertGameNormal : 通信失敗"));
}

TEST_F(Reports, FeedBackLogsAMissingReply) {
  server_.RespondWith({200, ""});
  engine::LogCapture log;
  SendAndReceive([] { Ovrix::FeedBack::Send("u", 1, "c", "v"); });
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Send : 通信失敗"));
}

// ---- the user id ---------------------------------------------------------------------

class UserId : public ::testing::Test {
 protected:
  UserId() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("purrvale-userid-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + ".sqlite3");
    store_ = std::make_unique<engine::KeyValueStore>();
    store_->Open(path_);
    engine::Prefs::Install(store_.get());
  }
  ~UserId() override {
    engine::Prefs::Install(nullptr);
    store_.reset();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix, ec);
  }
  std::filesystem::path path_;
  std::unique_ptr<engine::KeyValueStore> store_;
};

TEST_F(UserId, FreshInstallationReadsEmpty) { EXPECT_EQ(MainManager::GenerateId(), ""); }

TEST_F(UserId, WrittenIdIsSavedAtOnceAndSurvivesAKill) {
  MainManager::GenerateId("abc-123");
  EXPECT_EQ(Ovrix::User().GenerateId(), "abc-123");
  store_->Abandon();  // the app dies right after the write
  engine::KeyValueStore reopened;
  reopened.Open(path_);
  EXPECT_EQ(reopened.GetString(Ovrix::User::GenerateIdKey), "abc-123");
}

TEST_F(UserId, WritingEmptyRemovesTheKey) {
  MainManager::GenerateId("abc-123");
  MainManager::GenerateId("");
  EXPECT_FALSE(engine::Prefs::HasKey("Ovrix.User.GenerateId.Key"));
  EXPECT_EQ(MainManager::GenerateId(), "");
}

}  // namespace
