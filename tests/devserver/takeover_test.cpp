// The save transfer: register on one device, receive on another, and the secrets stay secret.
#include "engine/core/log.h"
#include "tests/devserver/server_fixture.h"

namespace devserver::testing {
namespace {

const std::string kPassword = "Sup3rSecretPw";
const std::string kSnapshot = R"({"GenerateId":"dev-a","BestStageNum":41,"Star":"3,1,0,"})";

class TakeoverTest : public ServerTest {
 protected:
  Answer Insert(const std::string& name, const std::string& password) {
    return Post("/Takeover/InsertData",
                {{"generateId", "dev-a"}, {"name", name}, {"password", password}, {"data", kSnapshot}});
  }
};

TEST_F(TakeoverTest, RegisteredSaveIsReceivedOnAnotherDeviceWithItsPassword) {
  Answer reg = Insert("neko01", kPassword);
  ASSERT_EQ(reg.json["eof"], true) << reg.text;
  std::string oldKey = reg.json["takeover"]["uid"];
  EXPECT_EQ(oldKey.size(), 32u);
  EXPECT_EQ(reg.json["isUid"], true);

  Answer got = Post("/Takeover/LoadFromNameAndPassword",
                    {{"generateId", "dev-b"}, {"name", "neko01"}, {"password", kPassword}});
  ASSERT_EQ(got.json["eof"], true) << got.text;
  EXPECT_EQ(got.json["takeover"]["data"], kSnapshot);
  EXPECT_EQ(got.json["takeover"]["name"], "neko01");
  std::string newKey = got.json["takeover"]["uid"];
  EXPECT_NE(newKey, oldKey);

  // The save moved: the receiver's key is known, the sender's is not any more.
  EXPECT_EQ(Post("/Takeover/LoadFromUid", {{"uid", newKey}}).json["isUid"], true);
  Answer stale = Post("/Takeover/LoadFromUid", {{"uid", oldKey}});
  EXPECT_EQ(stale.json["isUid"], false);
  EXPECT_TRUE(stale.json["takeover"].is_null());
}

TEST_F(TakeoverTest, WrongPasswordOrNameIsRefused) {
  ASSERT_EQ(Insert("neko01", kPassword).json["eof"], true);
  struct Case {
    std::string name, password;
  };
  for (const Case& c : std::vector<Case>{{"neko01", "wrong"}, {"neko01", ""}, {"neko02", kPassword},
                                         {"neko01", kPassword + "x"}}) {
    Answer a = Post("/Takeover/LoadFromNameAndPassword",
                    {{"generateId", "dev-b"}, {"name", c.name}, {"password", c.password}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.json["eof"], false) << c.name << "/" << c.password;
    EXPECT_TRUE(a.json["takeover"].is_null());
    EXPECT_EQ(a.json["isPassword"], false);
  }
}

TEST_F(TakeoverTest, TakenNameIsReportedAndNothingIsOverwritten) {
  ASSERT_EQ(Insert("neko01", kPassword).json["eof"], true);
  Answer again = Insert("neko01", "other");
  EXPECT_EQ(again.json["exists"], true);
  EXPECT_EQ(again.json["eof"], false);
  EXPECT_EQ(Post("/Takeover/CheckName", {{"name", "neko01"}}).json["exists"], true);
  EXPECT_EQ(Post("/Takeover/CheckName", {{"name", "free"}}).json["exists"], false);
  EXPECT_EQ(CountRows("SELECT count(*) FROM takeovers"), 1);
}

TEST_F(TakeoverTest, EveryReplyCarriesIsUidAndKnownKeysReadTrue) {
  std::string key = Insert("neko01", kPassword).json["takeover"]["uid"];
  struct Case {
    std::string url;
    Fields fields;
    bool isUid;
  };
  const std::vector<Case> cases = {
      {"/Takeover/LoadFromUid", {{"uid", key}}, true},
      {"/Takeover/LoadFromUid", {{"uid", "0123"}}, false},
      {"/Takeover/CheckPassword", {{"uid", key}, {"password", "nope"}}, true},
      {"/Takeover/UpdateData", {{"uid", key}, {"name", "neko01"}, {"data", "{\"BestStageNum\":50}"}}, true},
      {"/Takeover/UpdateData", {{"uid", key}, {"name", "someone"}, {"data", "{}"}}, true},
      {"/Takeover/UpdateName", {{"uid", key}, {"name", "neko01"}, {"password", "bad"}, {"newName", "x"}}, true},
      {"/Takeover/UpdatePassword", {{"uid", "", }, {"Name", "neko01"}, {"password", kPassword}, {"newPassword", "p"}},
       false},
      {"/Takeover/CheckName", {{"name", "neko01"}}, false},
  };
  for (const Case& c : cases) {
    Answer a = Post(c.url, c.fields);
    ASSERT_EQ(a.status, 200) << a.text;
    ASSERT_TRUE(a.json.contains("isUid")) << c.url;
    EXPECT_EQ(a.json["isUid"], c.isUid) << c.url << " " << a.text;
  }
  EXPECT_EQ(QueryText("SELECT data FROM takeovers"), "{\"BestStageNum\":50}");
}

TEST_F(TakeoverTest, NameAndPasswordChangesNeedTheCurrentPassword) {
  std::string key = Insert("neko01", kPassword).json["takeover"]["uid"];
  Answer renamed = Post("/Takeover/UpdateName",
                        {{"uid", key}, {"name", "neko01"}, {"password", kPassword}, {"newName", "neko02"}});
  ASSERT_EQ(renamed.json["eof"], true) << renamed.text;
  EXPECT_EQ(renamed.json["takeover"]["name"], "neko02");
  EXPECT_EQ(renamed.json["takeover"]["data"], kSnapshot);  // the client looks for data to show success

  Answer changed = Post("/Takeover/UpdatePassword",
                        {{"uid", key}, {"Name", "neko02"}, {"password", kPassword}, {"newPassword", "NewPw42"}});
  ASSERT_EQ(changed.json["eof"], true) << changed.text;
  EXPECT_EQ(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", kPassword}}).json["isPassword"], false);
  EXPECT_EQ(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", "NewPw42"}}).json["isPassword"], true);
}

TEST_F(TakeoverTest, PasswordsAreNeverAnsweredLoggedOrStoredInTheClear) {
  engine::LogCapture log;
  std::vector<Answer> answers;
  answers.push_back(Insert("neko01", kPassword));
  std::string key = answers.back().json["takeover"]["uid"];
  answers.push_back(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", kPassword}}));
  answers.push_back(Post("/Takeover/LoadFromNameAndPassword",
                         {{"generateId", "dev-b"}, {"name", "neko01"}, {"password", kPassword}}));
  std::string newKey = answers.back().json["takeover"]["uid"];
  answers.push_back(Post("/Takeover/UpdatePassword",
                         {{"uid", newKey}, {"Name", "neko01"}, {"password", kPassword}, {"newPassword", kPassword + "2"}}));
  answers.push_back(Post("/Account/SignUp", {{"generateId", "g"}, {"name", "acct"}, {"password", kPassword}}));
  answers.push_back(Post("/Account/Login", {{"generateId", "g"}, {"name", "acct"}, {"password", kPassword}}));

  for (const Answer& a : answers) {
    EXPECT_EQ(a.text.find(kPassword), std::string::npos) << a.text;
    EXPECT_EQ(a.json.value("takeover", Json::object()).count("password"), 0u);
  }
  ASSERT_FALSE(log.Records().empty());
  for (const engine::LogRecord& r : log.Records()) {
    EXPECT_EQ(r.message.find(kPassword), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(key), std::string::npos) << r.message;     // record keys are masked too
    EXPECT_EQ(r.message.find(newKey), std::string::npos) << r.message;
  }
  EXPECT_TRUE(log.Contains("password=********"));
  EXPECT_EQ(CountRows("SELECT count(*) FROM takeovers WHERE instr(CAST(password_hash AS TEXT), ?) > 0 "
                      "OR instr(data, ?) > 0 OR instr(uid_hash, ?) > 0",
                      {kPassword, kPassword, key}),
            0);
}

// A refused change leaves the record as it was: its name and its password hash.
struct RefusedChangeCase {
  const char* name;
  std::string url;
  Fields fields;  // "uid" is added
};

class TakeoverRefusedChange : public TakeoverTest, public ::testing::WithParamInterface<RefusedChangeCase> {};

TEST_P(TakeoverRefusedChange, WrongPasswordChangesNothing) {
  std::string key = Insert("neko01", kPassword).json["takeover"]["uid"];
  const std::string hashBefore = QueryText("SELECT hex(password_hash) || hex(password_salt) FROM takeovers");
  Fields fields = GetParam().fields;
  fields.emplace_back("uid", key);
  Answer a = Post(GetParam().url, fields);
  EXPECT_NE(a.json["eof"], true) << a.text;
  EXPECT_EQ(QueryText("SELECT name FROM takeovers"), "neko01");
  EXPECT_EQ(QueryText("SELECT hex(password_hash) || hex(password_salt) FROM takeovers"), hashBefore);
  EXPECT_EQ(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", kPassword}}).json["isPassword"], true);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TakeoverRefusedChange,
    ::testing::Values(RefusedChangeCase{"Name", "/Takeover/UpdateName",
                                        {{"name", "neko01"}, {"password", kPassword + "x"}, {"newName", "neko02"}}},
                      RefusedChangeCase{"Password", "/Takeover/UpdatePassword",
                                        {{"Name", "neko01"}, {"password", "Wrong42"}, {"newPassword", "NewPw42"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored hash is PBKDF2-HMAC-SHA256 over the record's own salt with the configured
// iteration count (1000 in these tests): a record given the salt "salt" and the known
// derivation of "passwd" accepts exactly that password.
TEST_F(TakeoverTest, StoredHashIsPbkdf2Sha256WithTheConfiguredIterations) {
  std::string key = Insert("neko01", kPassword).json["takeover"]["uid"];
  EXPECT_EQ(CountRows("SELECT iterations FROM takeovers"), 1000);
  EXPECT_EQ(CountRows("SELECT length(password_salt) FROM takeovers"), 16);
  EXPECT_EQ(CountRows("SELECT length(password_hash) FROM takeovers"), 32);
  CountRows(
      "UPDATE takeovers SET password_salt = CAST('salt' AS BLOB), "
      "password_hash = X'fa9c158e678bfe94189b0b1a707a0921672fdc9f11fa978805969df312c2c8ef'");
  EXPECT_EQ(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", "passwd"}}).json["isPassword"], true);
  EXPECT_EQ(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", "passwe"}}).json["isPassword"], false);
  EXPECT_EQ(Post("/Takeover/CheckPassword", {{"uid", key}, {"password", kPassword}}).json["isPassword"], false);
}

TEST_F(TakeoverTest, SnapshotThatIsNotJsonIsRefused) {
  for (const std::string& data : {std::string("{broken"), std::string("[1,2]"), std::string("")}) {
    Answer a = Post("/Takeover/InsertData",
                    {{"generateId", "g"}, {"name", "neko01"}, {"password", "pw"}, {"data", data}});
    EXPECT_EQ(a.status, 400) << data;
    EXPECT_TRUE(a.json["error"].is_string());
  }
  EXPECT_EQ(CountRows("SELECT count(*) FROM takeovers"), 0);
}

TEST_F(ServerTest, AccountPasswordChecks) {
  struct Case {
    std::string url;
    Fields fields;
    bool eof;
  };
  ASSERT_EQ(Post("/Account/SignUp", {{"generateId", "g"}, {"name", "acct"}, {"password", "abc123"}}).json["eof"],
            true);
  const std::vector<Case> cases = {
      {"/Account/SignUp", {{"generateId", "g"}, {"name", "acct"}, {"password", "abc123"}}, false},  // taken
      {"/Account/SignUp", {{"generateId", "g"}, {"name", "b"}, {"password", "has space"}}, false},
      {"/Account/SignUp", {{"generateId", "g"}, {"name", "c"}, {"password", ""}}, false},
      {"/Account/Login", {{"generateId", "x"}, {"name", "acct"}, {"password", "abc124"}}, false},
      {"/Account/Login", {{"generateId", "x"}, {"name", "acct"}, {"password", "abc123"}}, true},
      {"/Account/GetAccount", {{"generateId", "x"}, {"name", "acct"}}, false},  // not the owner
      {"/Account/ChangePassword",
       {{"generateId", "g"}, {"name", "acct"}, {"password", "abc123"}, {"newPassword", "bad-pw"}}, false},
      {"/Account/ChangePassword",
       {{"generateId", "g"}, {"name", "acct"}, {"password", "abc123"}, {"newPassword", "xyz789"}}, true},
      {"/Account/Login", {{"generateId", "g"}, {"name", "acct"}, {"password", "xyz789"}}, true},
  };
  for (const Case& c : cases) {
    Answer a = Post(c.url, c.fields);
    EXPECT_EQ(a.json["eof"], c.eof) << c.url << " " << a.text;
  }
}

TEST_F(ServerTest, SocialProxyHandsOutStandInTokensAndPostsNothing) {
  Answer uri = Post("/TwitterAndroid/LoadAuthorizeUri", {});
  std::string rt = uri.json["request_token"];
  EXPECT_EQ(uri.json["AuthorizeUri"], "https://social.example/authorize?oauth_token=" + rt);
  Answer access = Post("/TwitterAndroid/LoadAccessToken", {{"request_token", rt}});
  ASSERT_EQ(access.json["eof"], true);
  EXPECT_EQ(access.json["consumerKey"], "ck");
  EXPECT_FALSE(access.json["access_token"].get<std::string>().empty());
  // A request token is used up by its exchange.
  EXPECT_EQ(Post("/TwitterAndroid/LoadAccessToken", {{"request_token", rt}}).json["eof"], false);

  Fields status = {{"generateId", "g"},
                   {"accessToken", access.json["access_token"]},
                   {"accessTokenSecret", access.json["access_token_secret"]},
                   {"parameters", "status"},
                   {"parameters", "hello"}};
  Answer posted = Post("/TwitterAndroid/StatusUpdate", status);
  EXPECT_EQ(posted.json["eof"], false);
  EXPECT_NE(posted.json["error"].get<std::string>().find("no outside network"), std::string::npos);
  EXPECT_EQ(QueryText("SELECT parameters FROM twitter_statuses"), R"(["status","hello"])");

  status[2].second = "forged";
  Post("/TwitterAndroid/StatusUpdate", status);
  EXPECT_EQ(CountRows("SELECT count(*) FROM twitter_statuses"), 1);
}

}  // namespace
}  // namespace devserver::testing
