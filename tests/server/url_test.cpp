#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "server/url.h"
#include "tests/server/test_server.h"

namespace {

using Ovrix::Url;

struct UrlCase {
  const char* name;
  const char* table;  // the asset's JSON
  std::function<std::string()> build;
  const char* expected;
};

class UrlRules : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlRules, BuildsTheAddressFromTheTable) {
  client_test::UrlTable table(GetParam().table, true);
  EXPECT_EQ(GetParam().build(), GetParam().expected);
}

constexpr const char* kMixed = R"({
  "_default": {"_android": {"_testMode": true, "_production": "https://prod.example", "_testing": "https://test.example"}},
  "_user": {"_android": {"_testMode": true, "_production": "https://user.example", "_testing": ""}},
  "_ranking": {"_android": {"_testMode": true, "_production": "", "_testing": "https://rank-test.example"}},
  "_general": {"_android": {"_testMode": false, "_production": "https://general.example/", "_testing": "x"},
               "_editor": {"_testMode": false, "_production": "https://editor.example", "_testing": ""}},
  "_purchase4": {"android": {"consumable": "", "subscription": "https://subs.example"}}
})";

constexpr const char* kProductionDefault = R"({
  "_default": {"_android": {"_testMode": false, "_production": "https://prod.example", "_testing": "https://test.example"}}
})";

INSTANTIATE_TEST_SUITE_P(
    Table, UrlRules,
    ::testing::Values(
        // Test mode with an empty test address falls back, although production is set.
        UrlCase{"TestModeWithEmptyTestingFallsBack", kMixed, [] { return Url::User("Register"); },
                "https://test.example/User/Register"},
        UrlCase{"DefaultsOwnTestModeDecides", kProductionDefault, [] { return Url::User("Login"); },
                "https://prod.example/User/Login"},
        UrlCase{"ServiceInTestModeUsesItsTestServer", kMixed, [] { return Url::Ranking("GetRankingList"); },
                "https://rank-test.example/Ranking/GetRankingList"},
        UrlCase{"TrailingSlashIsKept", kMixed, [] { return Url::General("GetGeneralList"); },
                "https://general.example//General/GetGeneralList"},
        UrlCase{"EmptyDefaultGivesTheBarePath", "{}", [] { return Url::User("Register"); }, "/User/Register"},
        UrlCase{"SocialProxyName", kProductionDefault, [] { return Url::Twitter("StatusUpdate"); },
                "https://prod.example/TwitterAndroid/StatusUpdate"},
        UrlCase{"NothingIsEncoded", kProductionDefault, [] { return Url::FeedBack("Se nd?x=1"); },
                "https://prod.example/FeedBack/Se nd?x=1"},
        UrlCase{"StoreGetterFallsBackToDefault", kMixed, [] { return Url::AndroidConsumable(); },
                "https://test.example/AndroidConsumable/"},
        UrlCase{"StoreGetterUsesItsAddress", kMixed, [] { return Url::AndroidSubscription(); },
                "https://subs.example/AndroidSubscription/"},
        UrlCase{"IosStoreGetterFallsBack", kProductionDefault, [] { return Url::iOSSubscription(); },
                "https://prod.example/iOSSubscription/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlTable, EveryBuilderInsertsItsServiceName) {
  client_test::UrlTable table("B");
  const std::pair<std::string, std::string> cases[] = {
      {Url::Account("a"), "B/Account/a"},
      {Url::General("a"), "B/General/a"},
      {Url::Incentive("a"), "B/Incentive/a"},
      {Url::User("a"), "B/User/a"},
      {Url::Referrer("a"), "B/Referrer/a"},
      {Url::History("a"), "B/History/a"},
      {Url::Present("a"), "B/Present/a"},
      {Url::Takeover("a"), "B/Takeover/a"},
      {Url::Purchase("a"), "B/Purchase/a"},
      {Url::Twitter("a"), "B/TwitterAndroid/a"},
      {Url::Ranking("a"), "B/Ranking/a"},
      {Url::GameHistory("a"), "B/GameHistory/a"},
      {Url::FeedBack("a"), "B/FeedBack/a"},
      {Url::CycleHistory("a"), "B/CycleHistory/a"},
      {Url::DiamondUseHistory("a"), "B/DiamondUseHistory/a"},
      {Url::UserData("a"), "B/UserData/a"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(UrlTable, IsLoadedOnceAndKeptForTheRun) {
  client_test::UrlTable table("http://first.example");
  const int before = Url::LoadCount();
  EXPECT_EQ(Url::User("Register"), "http://first.example/User/Register");
  // A changed asset is not read again: the table is kept.
  table.Write(client_test::UrlTable::DefaultOnly("http://second.example"));
  EXPECT_EQ(&Url::Instance(), &Url::Instance());
  EXPECT_EQ(Url::User("Register"), "http://first.example/User/Register");
  EXPECT_EQ(Url::LoadCount(), before + 1);
}

TEST(UrlTable, BrokenAssetIsLoggedAndLeavesAddressesEmpty) {
  client_test::UrlTable table("{ not json", true);
  engine::LogCapture log;
  EXPECT_EQ(Url::User("Register"), "/User/Register");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Url"));
}

TEST(UrlTable, ShippedAssetPointsAtTheLocalServer) {
  const auto previous = engine::Assets::Root();
  Ovrix::Url::Unload();
  engine::Assets::SetRoot(PURRVALE_SOURCE_ASSETS);
  EXPECT_EQ(Url::General("GetGeneralList"), "http://127.0.0.1:47310/General/GetGeneralList");
  engine::Assets::SetRoot(previous);
  Ovrix::Url::Unload();
}

}  // namespace
