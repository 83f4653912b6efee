// Reports are kept, exactly as posted, in the tables they belong to.
#include "tests/devserver/server_fixture.h"

namespace devserver::testing {
namespace {

struct StoredCase {
  std::string name;
  std::string url;
  Fields fields;
  std::string query;     // one text value from the stored row
  std::string expected;  // what it must read
  bool eof = true;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

// Text that would end the statement if it were pasted into SQL.
const std::string kSql = "x'); DROP TABLE feedback; --";

std::vector<StoredCase> StoredCases() {
  return {
      {"PlayReport", "/GameHistory/InsertGameNormal",
       {{"generate_id", "g1"}, {"version", "12"}, {"level", "42"}, {"result", "1"}, {"score", "-5"},
        {"star", "0"}, {"play_count", "20"}, {"play_count_max", "25"}, {"play_time", "7"},
        {"continue_count", "0"}, {"plusball_count", "0"}, {"item1", "0"}, {"item2", "1"}, {"item3", "0"},
        {"debug", "1"}, {"sub_int", "0"}, {"sub_string", kSql}, {"app_ver", "1.0"}},
       "SELECT level || ':' || score || ':' || play_time || ':' || debug || ':' || sub_string "
       "FROM game_normal_history",
       "42:-5:7:1:" + kSql},
      {"VideoReport", "/GameHistory/InsertVideo",
       {{"generate_id", "g1"}, {"type_name", "ログインボーナス再度"}, {"type_id", "2"}, {"get_type", "1"},
        {"get_num", "1"}, {"play_level", "0"}, {"play_count", "0"}, {"debug", "0"}, {"sub_int", "0"},
        {"sub_string", ""}, {"app_ver", "1.0"}},
       "SELECT type_name || ':' || type_id FROM video_history", "ログインボーナス再度:2"},
      {"CycleReport", "/CycleHistory/InsertGameCycleAddDiamondPiace",
       {{"generate_id", "g1"}, {"score", "900"}, {"play_count", "40"}, {"continue_count", "1"},
        {"item1_count", "2"}, {"item2_count", "0"}, {"item3_count", "1"}, {"item4_count", "0"},
        {"item5_count", "0"}, {"item6_count", "0"}, {"item7_count", "3"}, {"debug", "0"}, {"app_ver", "1.0"}},
       "SELECT item1_count || item2_count || item3_count || item7_count FROM cycle_history", "2013"},
      {"DiamondUse", "/DiamondUseHistory/InsertDiamondUse",
       {{"generate_id", "g1"}, {"type_name", "コンテニュー 通常"}, {"type_id", "1"}, {"use_num", "5"},
        {"rest_num", "7"}, {"sub_int", "0"}, {"sub_string", ""}, {"debug", "0"}, {"app_ver", "1.0"}},
       "SELECT type_name || ':' || use_num || ':' || rest_num FROM diamond_use_history", "コンテニュー 通常:5:7"},
      {"Feedback", "/FeedBack/Send",
       {{"generate_id", "g1"}, {"type", "1"}, {"comment", kSql}, {"app_ver", "1.0"}},
       "SELECT comment FROM feedback", kSql},
      {"ErrorReport", "/History/InsertError", {{"spot", "1"}, {"userId", "g1"}, {"error", "test"}},
       "SELECT spot || user_id || error FROM error_history", "1g1test"},
      {"Referrer", "/Referrer/RegisterUser", {{"referrerType", "utm=a&b"}, {"generateId", "g1"}},
       "SELECT referrer_type FROM referrer_history", "utm=a&b"},
      {"ProgressReport", "/UserData/SendAddOutProgress",
       {{"generate_id", "g1"}, {"name", "O'Brien"}, {"diamond", "12"}, {"ticket", "3"}, {"item1", "1"},
        {"item2", "0"}, {"item3", "2"}, {"cycle_count", "4"}, {"totle_star", "9"}, {"progress", "5"},
        {"star_rate", "9_270_1%"}, {"world_star", "9_0_0"}, {"total_login_count", "7"}, {"out_progress", "11"}},
       "SELECT operation || ':' || name || ':' || out_progress || ':' || star_rate FROM user_data_reports",
       "SendAddOutProgress:O'Brien:11:9_270_1%",
       false},  // no user is registered under "g1", but the report is kept
  };
}

class StoredReportTest : public ServerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredReportTest, KeepsThePostedValuesVerbatim) {
  const StoredCase& c = GetParam();
  Answer a = Post(c.url, c.fields);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.json["eof"], c.eof);
  EXPECT_EQ(QueryText(c.query), c.expected);
  // The quote in the input did not reach the SQL text.
  EXPECT_EQ(CountRows("SELECT count(*) FROM sqlite_master WHERE name = 'feedback'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Reports, StoredReportTest, ::testing::ValuesIn(StoredCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ServerTest, ReferrerReportMarksTheRegisteredUser) {
  std::string gid = Register();
  ASSERT_EQ(Post("/Referrer/RegisterUser", {{"referrerType", "store"}, {"generateId", gid}}).status, 200);
  Answer login = Post("/User/Login", {{"generateId", gid}, {"appVer", "1"}, {"model", "m"}});
  EXPECT_EQ(login.json["user"]["referrerType"], "store");
}

TEST_F(ServerTest, RegistrationIssuesDistinctRandomIds) {
  std::string a = Register();
  std::string b = Register();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_EQ(CountRows("SELECT count(*) FROM users"), 2);
}

TEST_F(ServerTest, LoginOfAnUnknownIdAnswersWithoutAUser) {
  Answer a = Post("/User/Login", {{"generateId", "nobody"}, {"appVer", "1"}, {"model", "m"}});
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.json["eof"], false);
  EXPECT_TRUE(a.json["user"].is_null());
}

Fields LoginReport(const std::string& gid) {
  return {{"generate_id", gid}, {"name", "Tama"},     {"diamond", "1"},         {"ticket", "1"},
          {"item1", "0"},       {"item2", "0"},       {"item3", "0"},           {"cycle_count", "0"},
          {"totle_star", "0"},  {"progress", "1"},    {"star_rate", "0_270_0%"}, {"world_star", "0_0_0"},
          {"total_login_count", "0"}};
}

TEST_F(ServerTest, LoginBonusIsGrantedOncePerLocalDay) {
  std::string gid = Register();
  struct Step {
    std::string now;
    bool granted;
  };
  const std::vector<Step> steps = {{"2024/05/15 08:00:00", true},
                                   {"2024/05/15 23:59:59", false},
                                   {"2024/05/16 00:00:00", true},
                                   {"2024/05/16 10:00:00", false}};
  for (const Step& s : steps) {
    SetNow(s.now);
    Answer a = Post("/UserData/SendAddLogin", LoginReport(gid));
    ASSERT_EQ(a.status, 200) << a.text;
    ASSERT_TRUE(a.json["user"].is_object()) << a.text;
    EXPECT_EQ(a.json["user"]["generateId"], s.granted ? gid : "") << s.now;
  }
  EXPECT_EQ(CountRows("SELECT count(*) FROM user_data_reports WHERE login_bonus = 1"), 2);
  EXPECT_EQ(CountRows("SELECT count(*) FROM user_data_reports"), 4);
}

TEST_F(ServerTest, LoginBonusNeedsARegisteredUser) {
  Answer a = Post("/UserData/SendAddLogin", LoginReport(""));
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.json["eof"], false);
  EXPECT_EQ(a.json["user"]["generateId"], "");
  EXPECT_EQ(CountRows("SELECT count(*) FROM user_data_reports"), 1);  // still stored
}

TEST_F(ServerTest, ProgressReportRenamesTheUser) {
  std::string gid = Register();
  Fields f = LoginReport(gid);
  f[1].second = "Kuro";
  Answer a = Post("/UserData/SendAddLogin", f);
  EXPECT_EQ(a.json["user"]["name"], "Kuro");
}

}  // namespace
}  // namespace devserver::testing
