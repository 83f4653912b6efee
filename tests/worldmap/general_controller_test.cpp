#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "tests/server/test_server.h"
#include "worldmap/general_controller.h"
#include "worldmap/server_save.h"

#ifdef PURRVALE_WITH_DEVSERVER
#include "tests/devserver/in_process_server.h"
#endif

namespace {

class GeneralSettings : public ::testing::Test {
 protected:
  GeneralSettings() {
    engine::Prefs::DeleteAll();
    GeneralController::GeneralChecked = false;
  }
  ~GeneralSettings() override {
    GeneralController::GeneralChecked = false;
    engine::Prefs::DeleteAll();
  }
  bool Fetch() {
    GeneralController::GetGeneral();
    return client_test::StepUntilDone(run_, [] { return GeneralController::GeneralChecked; });
  }
  engine::testing::Runner run_;
};

TEST_F(GeneralSettings, LinkRowIsStoredAndCheckIsMarked) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  server.RespondWith({200, R"({"eof":true,"generalList":[
      {"id":4,"active":false,"int1":1,"string1":"更多游戏●官网","string2":"https://a.example●https://b.example","string3":"More●Site"},
      {"id":9,"int1":77},
      {"id":4,"int1":1,"string1":"游戏●官网","string2":"https://c.example●https://d.example","string3":"Games●Site"}]})"});
  engine::LogCapture log;
  ASSERT_TRUE(Fetch());
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/General/GetGeneralList");
  EXPECT_TRUE(requests[0].fields.empty());
  // A later row of the same id wins; a row with active false applies all the same.
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 1);
  EXPECT_EQ(ServerSave::ServerButtonTitleString2(), "游戏●官网");
  EXPECT_EQ(ServerSave::ServerButtonUrlString2(), "https://c.example●https://d.example");
  EXPECT_EQ(ServerSave::ServerButtonTitleStringEN2(), "Games●Site");
  EXPECT_TRUE(log.Contains("【サーバーチェック】成功"));
  // The handler does not save the store; the values sit in memory until the next save.
  EXPECT_TRUE(engine::Prefs::HasKey(ServerSave::ServerUrlButtonUse2Save));
  server.Stop();
}

// Row 5 tunes the plants and the cycle rewards' weights; a list that does not read keeps
// the weights in use.
TEST_F(GeneralSettings, RewardWeightsAndPlantPointsComeFromRowFive) {
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  server.RespondWith({200, R"({"eof":true,"generalList":[
      {"id":5,"int2":20,"string2":"0,0,0,0,0,0,5,8"}]})"});
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(GameController::RewardWeights(), (CycleReward::Weights{0, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(SaveData::PlantMaxPoint(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(GameController::GetAllCountRandom(), CycleReward::DiamondPiece);

  GeneralController::GeneralChecked = false;
  server.RespondWith({200, R"({"eof":true,"generalList":[{"id":5,"int2":12,"string2":"1,2,three"}]})"});
  engine::LogCapture log;
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(GameController::RewardWeights(), (CycleReward::Weights{0, 0, 0, 0, 0, 0, 5}));
  EXPECT_TRUE(log.Contains("are not seven integers"));
  GameController::SetRewardWeights(CycleReward::kDefaultWeights);
  server.Stop();
}

struct FailedFetch {
  const char* name;
  client_test::Answer answer;
  const char* logLine;
};

class GeneralSettingsFailures : public GeneralSettings, public ::testing::WithParamInterface<FailedFetch> {};

TEST_P(GeneralSettingsFailures, StillMarkTheCheckAndKeepStoredLinks) {
  ServerSave::ServerUrlButtonUse2(1);
  ServerSave::ServerButtonTitleString2("旧");
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  server.RespondWith(GetParam().answer);
  engine::LogCapture log;
  ASSERT_TRUE(Fetch());
  EXPECT_TRUE(log.Contains(GetParam().logLine));
  EXPECT_FALSE(log.Contains("【サーバーチェック】成功"));
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 1);
  EXPECT_EQ(ServerSave::ServerButtonTitleString2(), "旧");
  server.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeneralSettingsFailures,
    ::testing::Values(FailedFetch{"EmptyList", {200, R"({"eof":true,"generalList":[]})"},
                                  "<color=yellow>【サーバーチェック】失敗1 EMPTY</color>"},
                      FailedFetch{"MissingList", {200, R"({"eof":true})"},
                                  "<color=yellow>【サーバーチェック】失敗1 EMPTY</color>"},
                      FailedFetch{"Unreadable", {502, "<html>bad gateway</html>"},
                                  "<color=yellow>【サーバーチェック】失敗2 </color>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralSettings, StoppedServerMarksTheCheckAfterTheFailedRequest) {
  client_test::UrlTable table("http://127.0.0.1:" + std::to_string(client_test::ClosedPort()));
  engine::LogCapture log;
  GeneralController::GetGeneral();
  EXPECT_FALSE(GeneralController::GeneralChecked);  // the fetch never waits
  ASSERT_TRUE(client_test::StepUntilDone(run_, [] { return GeneralController::GeneralChecked; }));
  EXPECT_TRUE(log.Contains("<color=yellow>【サーバーチェック】失敗2 </color>"));
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 0);
  EXPECT_EQ(ServerSave::ServerButtonUrlString2(), "");
}

TEST(ServerSaveStore, FreshInstallDefaultsAndKeys) {
  engine::Prefs::DeleteAll();
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 0);
  EXPECT_EQ(ServerSave::ServerButtonTitleString2(), "");
  EXPECT_EQ(ServerSave::ServerButtonTitleStringEN2(), "");
  EXPECT_EQ(ServerSave::ServerButtonUrlString2(), "");
  ServerSave::ServerButtonTitleStringEN2("A●B");
  EXPECT_EQ(engine::Prefs::GetString("ServerButtonTitleStringEN2Save"), "A●B");
  engine::Prefs::DeleteAll();
}

#ifdef PURRVALE_WITH_DEVSERVER
// The shipped local server's own settings file answers the fetch.
TEST_F(GeneralSettings, LocalGameServerSettingsAreApplied) {
  devserver::testing::InProcessServer server("general");
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  client_test::UrlTable table(server.Base());
  engine::LogCapture log;
  ASSERT_TRUE(Fetch());
  EXPECT_TRUE(log.Contains("【サーバーチェック】成功"));
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 1);
  EXPECT_EQ(ServerSave::ServerButtonUrlString2(), "https://purrvale.example/games●https://purrvale.example/");
  EXPECT_EQ(ServerSave::ServerButtonTitleStringEN2(), "More games●Official site");
  server.Stop();
}
#endif

}  // namespace
