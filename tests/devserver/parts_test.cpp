// The pieces under the operations: form reading, masking, hashing, settings.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "devserver/api.h"
#include "devserver/config.h"
#include "devserver/crypto.h"
#include "devserver/form.h"
#include "devserver/masking.h"

namespace devserver {
namespace {

TEST(FormTest, DecodesFieldsInOrderWithRepeats) {
  auto f = ParseUrlEncoded("a=1&c=3&c=5&name=%E3%83%8D%E3%82%B3+cat&empty=&flag");
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0].name, "a");
  EXPECT_EQ(f[3].value, "ネコ cat");
  EXPECT_EQ(f[4].value, "");
  EXPECT_EQ(f[5].name, "flag");
  Form form(f);
  EXPECT_EQ(form.All("c"), (std::vector<std::string>{"3", "5"}));
  EXPECT_THROW(form.Text("c"), BadRequest);
  EXPECT_THROW(form.Text("missing"), BadRequest);
  EXPECT_EQ(form.Int("a"), 1);
}

TEST(FormTest, RefusesBrokenForms) {
  for (const char* body : {"a=%", "a=%4", "a=%G1", "=v", "a=%C3%28", "a=%ED%A0%80", "a=%C0%AF"}) {
    EXPECT_THROW(ParseUrlEncoded(body), BadRequest) << body;
  }
  EXPECT_TRUE(ParseUrlEncoded("").empty());
  EXPECT_TRUE(ParseUrlEncoded("&&").empty());
}

TEST(FormTest, ReadsOnlyPlainDecimal32BitIntegers) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const std::vector<Case> cases = {{"0", 0},           {"-1", -1},          {"2147483647", 2147483647},
                                   {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
                                   {"", std::nullopt}, {"-", std::nullopt}, {"+1", std::nullopt},
                                   {" 1", std::nullopt}, {"1.5", std::nullopt}, {"0x10", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
}

TEST(MaskingTest, SecretNamesInAnyLetterCase) {
  struct Case {
    const char* name;
    bool secret;
  };
  const std::vector<Case> cases = {
      {"password", true},       {"newPassword", true},       {"PASSWORD", true},  {"accessToken", true},
      {"accessTokenSecret", true}, {"request_token", true}, {"consumerSecret", true}, {"uid", true},
      {"isUid", true},          {"UID", true},               {"name", false},     {"generateId", false},
      {"userId", false},        {"generate_id", false},      {"data", false},     {"consumerKey", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretName(c.name), c.secret) << c.name;
}

TEST(MaskingTest, MasksMembersAtAnyDepthWithAFixedLengthMask) {
  Json in = Json::parse(R"({"eof":true,"takeover":{"uid":"abcdef0123","name":"n",
      "list":[{"access_token":"t","x":1}]},"Password":{"deep":"v"}})");
  Json out = MaskJson(in);
  EXPECT_EQ(out["takeover"]["uid"], "********");
  EXPECT_EQ(out["takeover"]["name"], "n");
  EXPECT_EQ(out["takeover"]["list"][0]["access_token"], "********");
  EXPECT_EQ(out["takeover"]["list"][0]["x"], 1);
  EXPECT_EQ(out["Password"], "********");
  EXPECT_EQ(out["eof"], true);
}

TEST(MaskingTest, DescribesFieldsWithSecretsMaskedAndLongValuesCut) {
  std::string text = DescribeFields({{"name", "neko"}, {"password", "hunter2hunter2"}, {"uid", "k"},
                                     {"comment", std::string(500, 'x')}});
  EXPECT_NE(text.find("name=neko"), std::string::npos);
  EXPECT_NE(text.find("password=********"), std::string::npos);
  EXPECT_NE(text.find("uid=********"), std::string::npos);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("(500 bytes)"), std::string::npos);
}

// The player's id and the save snapshot are the player's own: the log shows neither.
TEST(MaskingTest, WithholdsThePlayersIdAndSnapshot) {
  const std::string text = DescribeFields({{"generateId", "G-123"}, {"generate_id", "G-456"},
                                           {"data", R"({"Star":"3,3,"})"}, {"name", "neko"}});
  EXPECT_EQ(text, "generateId=******** generate_id=******** data=******** name=neko");
  Json out = MaskJson(Json::parse(R"({"user":{"generateId":"G-1","name":"n"},"takeover":{"data":"{}"}})"));
  EXPECT_EQ(out["user"]["generateId"], "********");
  EXPECT_EQ(out["user"]["name"], "n");
  EXPECT_EQ(out["takeover"]["data"], "********");
}

TEST(MaskingTest, LogLinesStayWithinAFewKilobytes) {
  // One huge field, and very many fields of moderate size.
  EXPECT_LE(DescribeFields({{"comment", std::string(900 * 1024, 'c')}}).size(), kLogTextMax + 32);
  std::vector<Field> many(20000, Field{"comment", std::string(100, 'c')});
  EXPECT_LE(DescribeFields(many).size(), kLogTextMax + 32);
  // Long strings of a reply are cut too.
  Json reply = Json::parse(R"({"list":[{"comment":""}]})");
  reply["list"][0]["comment"] = std::string(300000, 'r');
  const std::string shown = MaskJson(reply)["list"][0]["comment"].get<std::string>();
  EXPECT_LE(shown.size(), kLogTextMax + 32);
  EXPECT_NE(shown.find("(300000 bytes)"), std::string::npos);
}

TEST(CryptoTest, PasswordHashesAreSaltedAndVerify) {
  PasswordHash a = HashPassword("pw", 1000);
  PasswordHash b = HashPassword("pw", 1000);
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  EXPECT_EQ(a.hash.size(), 32u);
  EXPECT_TRUE(VerifyPassword("pw", a));
  EXPECT_FALSE(VerifyPassword("pW", a));
  EXPECT_FALSE(VerifyPassword("", a));
  EXPECT_FALSE(VerifyPassword("pw", PasswordHash{}));
}

TEST(CryptoTest, RandomKeysAreHexOfTheAskedLength) {
  std::string a = RandomHex(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, RandomHex(16));
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ConfigTest, RefusesBrokenSettingsWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"{", "parse"},
      {"[]", "one object"},
      {R"({"general":{}})", "list"},
      {R"({"general":[{"id":"1"}]})", "general[0]"},
      {R"({"presents":[{"id":1,"start":"tomorrow"}]})", "presents[0]"},
      {R"({"presents":[{"id":1}]})", "start"},
      {R"({"presents":[{"id":1,"start":"2024/01/01 00:00:00"},{"id":1,"start":"2024/01/01 00:00:00"}]})",
       "repeats"},
      {R"({"passwordHashIterations":0})", "passwordHashIterations"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ServerConfig::Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

// Settings files are written by hand: a date without its leading zeros is the same date,
// and one past 2262 is a date too (a present that never ends).
TEST(ConfigTest, ReadsUnpaddedAndFarPresentDates) {
  std::string error;
  auto c = ServerConfig::Parse(
      R"({"presents":[{"id":1,"start":"2099/1/1 0:00:00","end":"9999/12/31 23:59:59"}]})", &error);
  ASSERT_TRUE(c) << error;
  ASSERT_EQ(c->presents.size(), 1u);
  EXPECT_EQ(c->presents[0].start, "2099/1/1 0:00:00");
}

TEST(ConfigTest, ShippedSettingsCoverEveryGeneralSetting) {
  std::string error;
  auto c = ServerConfig::Load(PURRVALE_SERVER_CONFIG, &error);
  ASSERT_TRUE(c) << error;
  std::set<int> ids;
  for (const Json& row : c->general) ids.insert(row["id"].get<int>());
  EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_GE(c->incentives.size(), 2u);
  EXPECT_FALSE(c->presents.empty());
}

// The program itself: prints its port, answers, and ends cleanly on SIGTERM and SIGINT.
class ExecutableTest : public ::testing::TestWithParam<int> {};

TEST_P(ExecutableTest, StartsOnAFreePortAndStopsOnSignal) {
  std::string db = ::testing::TempDir() + "purrvale-exe-" + std::to_string(::getpid()) + ".sqlite3";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(PURRVALE_SERVER_EXE, PURRVALE_SERVER_EXE, "--port", "0", "--db", db.c_str(), "--config",
          PURRVALE_SERVER_CONFIG, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // Whatever fails below, the child does not outlive the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};
  FILE* in = fdopen(out[0], "r");
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  int port = 0;
  ASSERT_EQ(std::sscanf(line, "listening on 127.0.0.1:%d", &port), 1) << line;
  EXPECT_GT(port, 0);

  kill(pid, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  reaper.pid = 0;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fclose(in);
  std::remove(db.c_str());
  std::remove((db + "-wal").c_str());
  std::remove((db + "-shm").c_str());
  std::remove((db + ".social.key").c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, ExecutableTest, ::testing::Values(SIGTERM, SIGINT));

}  // namespace
}  // namespace devserver
