// Sign-in with a fake browser against the local game server, and the credential cache in
// protected storage (with the move of plain-text values an older version left behind).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/protected_storage.h"
#include "engine/store/key_value_store.h"
#include "social/twitter_controller.h"
#include "tests/social/social_fixture.h"

namespace {

using Ovrix::Twitter::TwitterController;

constexpr const char* kAuthorize = "/TwitterAndroid/LoadAuthorizeUri";
constexpr const char* kAccess = "/TwitterAndroid/LoadAccessToken";
const std::vector<std::string> kProperties = {"ConsumerKey", "ConsumerSecret", "AccessToken", "AccessTokenSecret"};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SignInTest : public social_test::SocialServerTest {
 protected:
  engine::testing::RunnerOptions RunOptions() override {
    engine::testing::RunnerOptions o;
    o.store_on_disk = true;
    return o;
  }
  struct Calls {
    int success = 0;
    int failure = 0;
  };
  TwitterController::Callback Count(int& n) {
    return [&n](TwitterController&) { ++n; };
  }
  static std::string Stored(const std::string& property) {
    return engine::ProtectedStorage().Get(TwitterController::KeyOf(property)).value_or("");
  }
  void StoreFour(const std::vector<std::string>& values) {
    auto c = std::make_shared<TwitterController>("user-1");
    c->ConsumerKey(values[0]);
    c->ConsumerSecret(values[1]);
    c->AccessToken(values[2]);
    c->AccessTokenSecret(values[3]);
  }
};

TEST_F(SignInTest, WithFourStoredCredentialsNoRequestIsMade) {
  StoreFour({"ck", "cs", "at", "ats"});
  auto c = std::make_shared<TwitterController>("user-1");
  EXPECT_TRUE(c->IsInitialize());
  EXPECT_NE(c->_tweet, nullptr) << "made by the constructor";
  Calls calls;
  c->Initialize(Count(calls.success), Count(calls.failure));
  EXPECT_EQ(calls.success, 1) << "before Initialize returns";
  run_->Step(5);
  EXPECT_EQ(relay_->Count(), 0u);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(SignInTest, SignsInOnceThroughTheBrowserAndKeepsTheCredentialsOutOfThePrefsFile) {
  auto c = std::make_shared<TwitterController>("user-1");
  EXPECT_FALSE(c->IsInitialize());
  EXPECT_EQ(c->_tweet, nullptr);
  engine::LogCapture log;
  Calls calls;
  c->Initialize(Count(calls.success), Count(calls.failure));
  ASSERT_TRUE(StepUntil([&] { return !opened_.empty(); }));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].url.rfind("https://purrvale.example/social/authorize?oauth_token=", 0), 0u) << opened_[0].url;

  // The credentials are asked for once, one second of game time after the page opened.
  const std::int64_t openedAt = opened_[0].frame;
  const int secondFrames = static_cast<int>(1.0f / run_->frameStep() + 0.5f);
  while (run_->framesStepped() < openedAt + secondFrames - 2) StepOne();
  EXPECT_EQ(relay_->RequestsTo(kAccess).size(), 0u) << "too early";
  ASSERT_TRUE(StepUntil([&] { return calls.success + calls.failure > 0; }));
  EXPECT_EQ(calls.success, 1);
  EXPECT_EQ(calls.failure, 0);
  run_->Step(120);
  EXPECT_EQ(relay_->RequestsTo(kAuthorize).size(), 1u);
  auto access = relay_->RequestsTo(kAccess);
  ASSERT_EQ(access.size(), 1u);
  // Sent in the frame the second ran out; it reaches the server a frame or two later.
  EXPECT_GE(access[0].frame, openedAt + secondFrames - 1);
  EXPECT_LE(access[0].frame, openedAt + secondFrames + 15);
  const std::string requestToken = opened_[0].url.substr(opened_[0].url.find('=') + 1);
  EXPECT_EQ(access[0].fields, (social_test::Fields{{"request_token", requestToken}}));

  EXPECT_TRUE(c->IsInitialize());
  EXPECT_NE(c->_tweet, nullptr);
  auto answer = nlohmann::json::parse(access[0].answer);
  EXPECT_EQ(Stored("ConsumerKey"), answer["consumerKey"]);
  EXPECT_EQ(Stored("ConsumerSecret"), answer["consumerSecret"]);
  EXPECT_EQ(Stored("AccessToken"), answer["access_token"]);
  EXPECT_EQ(Stored("AccessTokenSecret"), answer["access_token_secret"]);

  // The address carries the request token: the log shows it masked, wherever it appears.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                           "Ovrix.Twitter.Authorize.OpenRequestUrl, url:https://purrvale.example/social/authorize"
                           "?oauth_token=********"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Ovrix.Twitter.Authorize.LoadAccessToken"));
  for (const auto& r : log.Records()) {
    if (r.message.rfind("devserver:", 0) == 0) continue;  // the server's own log, not the game's
    EXPECT_EQ(r.message.find(requestToken), std::string::npos) << r.message;
    for (const char* member : {"consumerSecret", "access_token", "access_token_secret"}) {
      EXPECT_EQ(r.message.find(answer[member].get<std::string>()), std::string::npos) << r.message;
    }
  }

  // Neither the save store's file nor the sealed file holds them readable.
  ASSERT_TRUE(engine::Prefs::Save());
  run_->ReopenStore();
  std::string prefs;
  for (const auto& entry : std::filesystem::directory_iterator(run_->dataFolder())) {
    if (entry.path().filename().string().rfind("prefs", 0) == 0 || entry.path().filename() == "protected.dat") {
      prefs += ReadFile(entry.path());
    }
  }
  ASSERT_FALSE(prefs.empty());
  for (const char* member : {"consumerKey", "consumerSecret", "access_token", "access_token_secret"}) {
    EXPECT_EQ(prefs.find(answer[member].get<std::string>()), std::string::npos) << member;
  }
  for (const auto& p : kProperties) EXPECT_FALSE(engine::Prefs::HasKey(TwitterController::KeyOf(p)));

  // A controller made later on this device is signed in at once.
  auto later = std::make_shared<TwitterController>("user-1");
  EXPECT_TRUE(later->IsInitialize());
  EXPECT_NE(later->_tweet, nullptr);
}

TEST_F(SignInTest, AfterSigningOutThePageOpensAgain) {
  StoreFour({"ck", "cs", "at", "ats"});
  auto c = std::make_shared<TwitterController>("user-1");
  ASSERT_TRUE(c->IsInitialize());
  c->CleanCache();
  EXPECT_FALSE(c->IsInitialize());
  for (const auto& p : kProperties) EXPECT_EQ(engine::ProtectedStorage().Get(TwitterController::KeyOf(p)), std::nullopt);
  Calls calls;
  c->Initialize(Count(calls.success), Count(calls.failure));
  ASSERT_TRUE(StepUntil([&] { return calls.success + calls.failure > 0; }));
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(calls.success, 1);
  EXPECT_TRUE(c->IsInitialize());
}

TEST_F(SignInTest, EmptyStoredValueCountsAsMissingAndIsReadAgain) {
  StoreFour({"ck", "cs", "at", ""});
  auto c = std::make_shared<TwitterController>("user-1");
  EXPECT_FALSE(c->IsInitialize());
  EXPECT_EQ(c->_tweet, nullptr);
  engine::ProtectedStorage().Set(TwitterController::KeyOf("AccessTokenSecret"), "ats");
  EXPECT_TRUE(c->IsInitialize()) << "a missing value is looked up again";
}

TEST_F(SignInTest, PlainTextCredentialsOfAnOlderVersionMoveIntoProtectedStorage) {
  const std::vector<std::string> values = {"legacy-ck", "legacy-cs", "legacy-at", "legacy-ats"};
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    engine::Prefs::SetString(TwitterController::KeyOf(kProperties[i]), values[i]);
  }
  ASSERT_TRUE(engine::Prefs::Save());
  std::string before;
  for (const auto& entry : std::filesystem::directory_iterator(run_->dataFolder())) before += ReadFile(entry.path());
  ASSERT_NE(before.find("legacy-ats"), std::string::npos) << "the fixture must leave them in the file";

  auto c = std::make_shared<TwitterController>("user-1");
  EXPECT_TRUE(c->IsInitialize());
  EXPECT_NE(c->_tweet, nullptr);
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    EXPECT_FALSE(engine::Prefs::HasKey(TwitterController::KeyOf(kProperties[i])));
    EXPECT_EQ(Stored(kProperties[i]), values[i]);
  }
  run_->ReopenStore();
  std::string prefs;
  for (const auto& entry : std::filesystem::directory_iterator(run_->dataFolder())) prefs += ReadFile(entry.path());
  for (const auto& v : values) EXPECT_EQ(prefs.find(v), std::string::npos) << v;
  EXPECT_EQ(relay_->Count(), 0u);
}

TEST_F(SignInTest, SigningOutAlsoDeletesPlainTextCredentials) {
  for (const auto& p : kProperties) engine::Prefs::SetString(TwitterController::KeyOf(p), "old-" + p);
  engine::Prefs::Save();
  TwitterController c("user-1");
  c.CleanCache();
  for (const auto& p : kProperties) {
    EXPECT_FALSE(engine::Prefs::HasKey(TwitterController::KeyOf(p)));
    EXPECT_EQ(Stored(p), "");
  }
  EXPECT_FALSE(c.IsInitialize());
}

TEST_F(SignInTest, CredentialsReplyWithAnEmptyFieldCallsFailureAndStoresNothing) {
  for (const char* empty : {"consumerKey", "consumerSecret", "access_token", "access_token_secret"}) {
    SCOPED_TRACE(empty);
    nlohmann::json reply = {{"eof", true},         {"error", ""},           {"serverDateTime", ""},
                            {"AuthorizeUri", ""},  {"request_token", "rt"}, {"access_token", "at"},
                            {"access_token_secret", "ats"}, {"consumerKey", "ck"}, {"consumerSecret", "cs"}};
    reply[empty] = "";
    relay_->Answer(kAccess, {200, reply.dump()});
    auto c = std::make_shared<TwitterController>("user-1");
    Calls calls;
    c->Initialize(Count(calls.success), Count(calls.failure));
    ASSERT_TRUE(StepUntil([&] { return calls.success + calls.failure > 0; }));
    EXPECT_EQ(calls.failure, 1);
    EXPECT_EQ(calls.success, 0);
    EXPECT_FALSE(c->IsInitialize());
    EXPECT_EQ(c->_tweet, nullptr);
    for (const auto& p : kProperties) EXPECT_EQ(Stored(p), "");
  }
}

TEST_F(SignInTest, FailsWithoutAPageOrWithoutCredentials) {
  struct Case {
    const char* path;
    social_test::Canned answer;
    std::size_t pagesOpened;
  };
  const std::vector<Case> cases = {
      {kAuthorize, {500, ""}, 0},
      {kAuthorize, {200, "not json"}, 0},
      {kAccess, {200, ""}, 1},
      {kAccess, {404, "<html>"}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " " + k.answer.body);
    // A fresh relay per case, so the answers of one case do not reach the next.
    relay_ = std::make_unique<social_test::Relay>(std::stoi(server_->Base().substr(server_->Base().rfind(':') + 1)));
    assets_.reset();
    assets_ = std::make_unique<social_test::PointedAssets>(relay_->Base());
    relay_->Answer(k.path, k.answer);
    opened_.clear();
    auto c = std::make_shared<TwitterController>("user-1");
    Calls calls;
    c->Initialize(Count(calls.success), Count(calls.failure));
    ASSERT_TRUE(StepUntil([&] { return calls.success + calls.failure > 0; }));
    EXPECT_EQ(calls.failure, 1);
    EXPECT_EQ(opened_.size(), k.pagesOpened);
    EXPECT_FALSE(c->IsInitialize());
  }
}

TEST_F(SignInTest, EmptyUserIdWithStoredCredentialsRaisesAndASignInForItFails) {
  StoreFour({"ck", "cs", "at", "ats"});
  try {
    TwitterController c("");
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "generateId is null or empty");
  }
  // A sign-in that completes for a controller without an id tells its caller.
  engine::ProtectedStorage().Delete(TwitterController::KeyOf("AccessToken"));
  auto c = std::make_shared<TwitterController>("");
  Calls calls;
  c->Initialize(Count(calls.success), Count(calls.failure));
  ASSERT_TRUE(StepUntil([&] { return calls.success + calls.failure > 0; }));
  EXPECT_EQ(calls.failure, 1);
  EXPECT_EQ(c->_tweet, nullptr);
}

}  // namespace
