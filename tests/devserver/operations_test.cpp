// Every operation the client sends answers with the members the client reads.
#include <regex>

#include "tests/devserver/server_fixture.h"

namespace devserver::testing {
namespace {

enum class Type { Bool, Text, Int, Array, Object };

struct Member {
  std::string path;  // "user/generateId"
  Type type;
};

struct OperationCase {
  std::string name;
  std::string url;
  Fields fields;  // "{gid}", "{uid}", "{rt}", "{at}", "{as}" are filled in by the test
  std::vector<Member> members;
  bool eof = true;
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

bool HasType(const Json& v, Type t) {
  switch (t) {
    case Type::Bool: return v.is_boolean();
    case Type::Text: return v.is_string();
    case Type::Int: return v.is_number_integer();
    case Type::Array: return v.is_array();
    case Type::Object: return v.is_object();
  }
  return false;
}

const Json* Find(const Json& root, const std::string& path) {
  const Json* at = &root;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (at->is_array()) {
      size_t index = std::stoul(part);
      if (index >= at->size()) return nullptr;
      at = &(*at)[index];
    } else {
      auto it = at->find(part);
      if (it == at->end()) return nullptr;
      at = &*it;
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return at;
}

const std::vector<Member> kUser = {
    {"user", Type::Object},          {"user/id", Type::Int},          {"user/generateId", Type::Text},
    {"user/publicId", Type::Text},   {"user/language", Type::Text},   {"user/name", Type::Text},
    {"user/referrerType", Type::Text}, {"user/insertDateTime", Type::Text}, {"user/insertDate", Type::Text},
    {"user/updateDateTime", Type::Text}, {"user/updateDate", Type::Text}, {"user/appVer", Type::Text},
    {"user/model", Type::Text}};

const Fields kProgress = {{"generate_id", "{gid}"}, {"name", "Tama"},       {"diamond", "12"},
                          {"ticket", "3"},          {"item1", "1"},          {"item2", "0"},
                          {"item3", "2"},           {"cycle_count", "4"},    {"totle_star", "9"},
                          {"progress", "5"},        {"star_rate", "9_270_1%"}, {"world_star", "9_0_0"}};

Fields With(Fields base, const Fields& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

const std::vector<Member> kTakeover = {
    {"takeover", Type::Object}, {"takeover/uid", Type::Text}, {"takeover/name", Type::Text},
    {"takeover/data", Type::Text}, {"takeover/id", Type::Int}, {"takeover/user_id", Type::Int},
    {"exists", Type::Bool}, {"isUid", Type::Bool}, {"isPassword", Type::Bool}};

const std::vector<Member> kAccount = {{"account", Type::Object}, {"account/id", Type::Int},
                                      {"account/userId", Type::Int}, {"account/name", Type::Text},
                                      {"login", Type::Bool}, {"exists", Type::Bool}};

const std::vector<Member> kTwitter = {{"AuthorizeUri", Type::Text}, {"request_token", Type::Text},
                                      {"access_token", Type::Text}, {"access_token_secret", Type::Text},
                                      {"consumerKey", Type::Text}, {"consumerSecret", Type::Text}};

const std::vector<Member> kRanking = {{"rankingList", Type::Array}, {"result", Type::Int}};

std::vector<OperationCase> Cases() {
  return {
      {"UserRegister", "/User/Register", {{"language", "Japanese"}, {"appVer", "1.0"}, {"model", "m"}}, kUser},
      {"UserLogin", "/User/Login", {{"generateId", "{gid}"}, {"appVer", "1.1"}, {"model", "m2"}}, kUser},
      {"UserDataSend", "/UserData/Send", kProgress, kUser},
      {"UserDataSendAddLogin", "/UserData/SendAddLogin", With(kProgress, {{"total_login_count", "7"}}), kUser},
      {"UserDataSendAddOutProgress", "/UserData/SendAddOutProgress",
       With(kProgress, {{"total_login_count", "7"}, {"out_progress", "11"}}), kUser},
      {"UserDataLoginGetSend", "/UserData/LoginGetSend", {{"generate_id", "{gid}"}, {"diamond", "13"}}, kUser},
      {"GameHistoryInsertGameNormal", "/GameHistory/InsertGameNormal",
       {{"generate_id", "{gid}"}, {"version", "12"}, {"level", "3"}, {"result", "0"}, {"score", "4200"},
        {"star", "2"}, {"play_count", "20"}, {"play_count_max", "25"}, {"play_time", "61"},
        {"continue_count", "0"}, {"plusball_count", "0"}, {"item1", "0"}, {"item2", "1"}, {"item3", "0"},
        {"debug", "0"}, {"sub_int", "0"}, {"sub_string", ""}, {"app_ver", "1.0"}},
       {}},
      {"GameHistoryInsertVideo", "/GameHistory/InsertVideo",
       {{"generate_id", "{gid}"}, {"type_name", "ブーストリトライ"}, {"type_id", "1"}, {"get_type", "0"},
        {"get_num", "1"}, {"play_level", "3"}, {"play_count", "5"}, {"debug", "0"}, {"sub_int", "0"},
        {"sub_string", ""}, {"app_ver", "1.0"}},
       {}},
      {"CycleHistory", "/CycleHistory/InsertGameCycleAddDiamondPiace",
       {{"generate_id", "{gid}"}, {"score", "900"}, {"play_count", "40"}, {"continue_count", "1"},
        {"item1_count", "2"}, {"item2_count", "0"}, {"item3_count", "1"}, {"item4_count", "0"},
        {"item5_count", "0"}, {"item6_count", "0"}, {"item7_count", "3"}, {"debug", "0"}, {"app_ver", "1.0"}},
       {}},
      {"DiamondUse", "/DiamondUseHistory/InsertDiamondUse",
       {{"generate_id", "{gid}"}, {"type_name", "アイテム：貫通"}, {"type_id", "3"}, {"use_num", "5"},
        {"rest_num", "7"}, {"sub_int", "0"}, {"sub_string", ""}, {"debug", "0"}, {"app_ver", "1.0"}},
       {}},
      {"FeedBack", "/FeedBack/Send",
       {{"generate_id", "{gid}"}, {"type", "1"}, {"comment", "nice"}, {"app_ver", "1.0"}}, {}},
      {"HistoryInsertError", "/History/InsertError", {{"spot", "1"}, {"userId", "{gid}"}, {"error", "test"}}, {}},
      {"General", "/General/GetGeneralList", {},
       {{"generalList", Type::Array}, {"generalList/0/id", Type::Int}, {"generalList/0/active", Type::Bool},
        {"generalList/0/int1", Type::Int}, {"generalList/0/int3", Type::Int},
        {"generalList/0/string1", Type::Text}, {"generalList/0/string3", Type::Text},
        {"generalList/0/common", Type::Text}, {"generalList/0/start", Type::Text}}},
      {"Incentive", "/Incentive/GetIncentiveList", {},
       {{"incentiveList", Type::Array}, {"incentiveList/0/id", Type::Int}, {"incentiveList/0/spot", Type::Int},
        {"incentiveList/0/active", Type::Bool}, {"incentiveList/0/language", Type::Text},
        {"incentiveList/0/firstView", Type::Int}, {"incentiveList/0/last", Type::Bool},
        {"incentiveList/0/interval", Type::Int}, {"incentiveList/0/incentiveType", Type::Int},
        {"incentiveList/0/incentiveVolume", Type::Int}, {"incentiveList/0/title", Type::Text},
        {"incentiveList/0/textOk", Type::Text}, {"incentiveList/0/url", Type::Text},
        {"incentiveList/0/start", Type::Text}}},
      {"RankingInsert", "/Ranking/InsertRankingList",
       {{"generate_id", "{gid}"}, {"user_name", "Tama"}, {"score", "500"}},
       {{"rankingList", Type::Array}, {"result", Type::Int}, {"rankingList/0/id", Type::Int},
        {"rankingList/0/generate_id", Type::Text}, {"rankingList/0/user_name", Type::Text},
        {"rankingList/0/score", Type::Int}, {"rankingList/0/insert_date", Type::Text},
        {"rankingList/0/insert_datetime", Type::Text}, {"rankingList/0/update_date", Type::Text},
        {"rankingList/0/update_datetime", Type::Text}}},
      {"RankingGet", "/Ranking/GetRankingList", {}, kRanking},
      {"RankingRename", "/Ranking/UpDateRankingNameList", {{"generate_id", "{gid}"}, {"userName", "Mike"}},
       kRanking},
      {"PresentList", "/Present/LoadPresentList", {{"generateId", "{gid}"}},
       {{"presentList", Type::Array}, {"presentList/0/id", Type::Int}, {"presentList/0/itemId", Type::Int},
        {"presentList/0/count", Type::Int}, {"presentList/0/title", Type::Text},
        {"presentList/0/description", Type::Text}, {"presentList/0/start", Type::Text},
        {"presentList/0/end", Type::Text}}},
      {"PresentHistory", "/Present/LoadPresentHistoryList", {{"generateId", "{gid}"}},
       {{"presentList", Type::Array}}},
      {"PresentGet", "/Present/GetPresent", {{"generateId", "{gid}"}, {"presentId", "10"}}, {}},
      {"Referrer", "/Referrer/RegisterUser", {{"referrerType", "utm_source=test"}, {"generateId", "{gid}"}}, {}},
      {"AccountSignUp", "/Account/SignUp", {{"generateId", "{gid}"}, {"name", "newacct"}, {"password", "abc123"}},
       kAccount},
      {"AccountLogin", "/Account/Login", {{"generateId", "{gid}"}, {"name", "acct"}, {"password", "pw1"}},
       kAccount},
      {"AccountGet", "/Account/GetAccount", {{"generateId", "{gid}"}, {"name", "acct"}}, kAccount},
      {"AccountChangeName", "/Account/ChangeName",
       {{"generateId", "{gid}"}, {"name", "acct"}, {"password", "pw1"}, {"newName", "acct2"}}, kAccount},
      {"AccountChangePassword", "/Account/ChangePassword",
       {{"generateId", "{gid}"}, {"name", "acct"}, {"password", "pw1"}, {"newPassword", "pw2"}}, kAccount},
      {"TakeoverLoadFromUid", "/Takeover/LoadFromUid", {{"uid", "{uid}"}}, kTakeover},
      {"TakeoverInsertData", "/Takeover/InsertData",
       {{"generateId", "{gid}"}, {"name", "beta"}, {"password", "pw"}, {"data", "{\"BestStageNum\":3}"}},
       kTakeover},
      {"TakeoverTransfer", "/Takeover/LoadFromNameAndPassword",
       {{"generateId", "other"}, {"name", "alpha"}, {"password", "pw1"}}, kTakeover},
      {"TakeoverCheckName", "/Takeover/CheckName", {{"name", "alpha"}},
       {{"exists", Type::Bool}, {"isUid", Type::Bool}, {"isPassword", Type::Bool}}},
      {"TakeoverCheckPassword", "/Takeover/CheckPassword", {{"uid", "{uid}"}, {"password", "pw1"}},
       {{"exists", Type::Bool}, {"isUid", Type::Bool}, {"isPassword", Type::Bool}}},
      {"TakeoverUpdateData", "/Takeover/UpdateData",
       {{"uid", "{uid}"}, {"name", "alpha"}, {"data", "{\"BestStageNum\":9}"}}, kTakeover},
      {"TakeoverUpdateName", "/Takeover/UpdateName",
       {{"uid", "{uid}"}, {"name", "alpha"}, {"password", "pw1"}, {"newName", "gamma"}}, kTakeover},
      {"TakeoverUpdatePassword", "/Takeover/UpdatePassword",
       {{"uid", "{uid}"}, {"Name", "alpha"}, {"password", "pw1"}, {"newPassword", "pw9"}}, kTakeover},
      {"TwitterAuthorize", "/TwitterAndroid/LoadAuthorizeUri", {}, kTwitter},
      {"TwitterAccessToken", "/TwitterAndroid/LoadAccessToken", {{"request_token", "{rt}"}}, kTwitter},
      // Accepted and kept, but not posted anywhere: reported as not done.
      {"TwitterStatusUpdate", "/TwitterAndroid/StatusUpdate",
       {{"generateId", "{gid}"}, {"accessToken", "{at}"}, {"accessTokenSecret", "{as}"},
        {"parameters", "status"}, {"parameters", "hello"}},
       {},
       false},
  };
}

class OperationTest : public ServerTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(OperationTest, AnswersWithTheMembersTheClientReads) {
  std::map<std::string, std::string> values;
  values["{gid}"] = Register();
  Answer t = Post("/Takeover/InsertData",
                  {{"generateId", values["{gid}"]}, {"name", "alpha"}, {"password", "pw1"}, {"data", "{}"}});
  ASSERT_EQ(t.status, 200) << t.text;
  values["{uid}"] = t.json["takeover"]["uid"].get<std::string>();
  ASSERT_EQ(Post("/Account/SignUp", {{"generateId", values["{gid}"]}, {"name", "acct"}, {"password", "pw1"}}).status,
            200);
  ASSERT_EQ(Post("/Ranking/InsertRankingList", {{"generate_id", values["{gid}"]}, {"user_name", "T"}, {"score", "1"}})
                .status,
            200);
  values["{rt}"] = Post("/TwitterAndroid/LoadAuthorizeUri", {}).json["request_token"].get<std::string>();
  std::string rt2 = Post("/TwitterAndroid/LoadAuthorizeUri", {}).json["request_token"].get<std::string>();
  Answer access = Post("/TwitterAndroid/LoadAccessToken", {{"request_token", rt2}});
  values["{at}"] = access.json["access_token"].get<std::string>();
  values["{as}"] = access.json["access_token_secret"].get<std::string>();

  const OperationCase& c = GetParam();
  Fields fields = c.fields;
  for (auto& [name, value] : fields) {
    if (values.count(value) != 0) value = values[value];
  }
  Answer a = Post(c.url, fields);
  ASSERT_EQ(a.status, 200) << a.text;
  ASSERT_TRUE(a.json.is_object()) << a.text;
  EXPECT_EQ(a.json["eof"], c.eof) << a.text;
  ASSERT_TRUE(a.json["error"].is_string());
  ASSERT_TRUE(a.json["serverDateTime"].is_string());
  EXPECT_TRUE(std::regex_match(a.json["serverDateTime"].get<std::string>(),
                               std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})")));
  EXPECT_EQ(a.json["serverDateTime"], "2024/05/15 12:00:00");
  for (const Member& m : c.members) {
    const Json* v = Find(a.json, m.path);
    ASSERT_NE(v, nullptr) << m.path << " missing in " << a.text;
    EXPECT_TRUE(HasType(*v, m.type)) << m.path << " in " << a.text;
  }
}

INSTANTIATE_TEST_SUITE_P(AllOperations, OperationTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace devserver::testing
