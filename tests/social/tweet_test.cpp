// The posting client against the local game server: text limits, the proxy's form, the
// signed upload, the upload's error answers and the server refusing a bad signature.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/encoding.h"
#include "social/tweet.h"
#include "tests/social/social_fixture.h"

namespace {

using Ovrix::Twitter::Tweet;
using social_test::Fields;

constexpr const char* kUpload = "/1.1/media/upload.json";
constexpr const char* kStatus = "/TwitterAndroid/StatusUpdate";

struct Outcome {
  bool called = false;
  bool success = false;
  bool hadReply = false;
};

class TweetTest : public social_test::SocialServerTest {
 protected:
  std::shared_ptr<Tweet> MakeTweet() {
    Issued c = IssueCredentials();
    return std::make_shared<Tweet>("user-1", c.consumerKey, c.consumerSecret, c.token, c.secret);
  }
  Ovrix::Twitter::TweetResult Into(Outcome& o) {
    return [&o](bool success, const engine::WebRequest* reply) {
      o.called = true;
      o.success = success;
      o.hadReply = reply != nullptr;
    };
  }
  static std::vector<std::string> Names(const Fields& f) {
    std::vector<std::string> out;
    for (auto& [n, v] : f) out.push_back(n);
    return out;
  }
  static std::vector<std::string> Values(const Fields& f, const std::string& name) {
    std::vector<std::string> out;
    for (auto& [n, v] : f) {
      if (n == name) out.push_back(v);
    }
    return out;
  }
  const engine::Bytes kJpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
};

TEST(TweetConstruction, NamesTheFirstEmptyArgument) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"", "", "", "", ""}, "generateId is null or empty"},
      {{"g", "", "cs", "t", "ts"}, "consumerKey is null or empty"},
      {{"g", "ck", "", "t", "ts"}, "consumerSecret is null or empty"},
      {{"g", "ck", "cs", "", "ts"}, "oauthToken is null or empty"},
      {{"g", "ck", "cs", "t", ""}, "oauthTokenSecret is null or empty"},
  };
  for (const Case& c : cases) {
    try {
      Tweet t(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_NO_THROW(Tweet("g", "ck", "cs", "t", "ts"));
}

TEST(TweetConstruction, CountsUtf16Units) {
  EXPECT_EQ(Tweet::Utf16Length(""), 0u);
  EXPECT_EQ(Tweet::Utf16Length("abc"), 3u);
  EXPECT_EQ(Tweet::Utf16Length("é猫"), 2u);
  EXPECT_EQ(Tweet::Utf16Length("😺"), 2u);
}

TEST_F(TweetTest, TextLengthIsCheckedInUtf16UnitsBeforeAnythingIsSent) {
  auto tweet = MakeTweet();
  const std::string cat = "😺";  // outside the BMP: two units
  struct Case {
    std::string text;
    bool posted;
  };
  const std::vector<Case> cases = {
      {std::string(140, 'a'), true},
      {std::string(141, 'a'), false},
      {std::string(138, 'a') + cat, true},
      {std::string(139, 'a') + cat, false},
      {std::string(140, 'a') + "猫", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    std::size_t before = relay_->Count();
    Outcome o;
    engine::LogCapture log;
    tweet->TweetText(c.text, Into(o));
    if (!c.posted) {
      EXPECT_TRUE(o.called) << "refused at once";
      EXPECT_FALSE(o.success);
      EXPECT_FALSE(o.hadReply);
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Ovrix.Twitter.Tweet._TweetText.1:Failure.\n"));
      EXPECT_TRUE(log.Contains("\nError:text[" + c.text + "] is empty or too long."));
      run_->Step(3);
      EXPECT_EQ(relay_->Count(), before) << "no request";
      continue;
    }
    ASSERT_TRUE(StepUntil([&] { return o.called; }));
    EXPECT_TRUE(o.success);
    EXPECT_TRUE(o.hadReply);
    ASSERT_EQ(relay_->Count(), before + 1);
    EXPECT_EQ(Values(relay_->Requests().back().fields, "parameters"), (std::vector<std::string>{"status", c.text}));
  }
}

TEST_F(TweetTest, EmptyTextFailsWithItsLogAndNoRequest) {
  auto tweet = MakeTweet();
  engine::LogCapture log;
  Outcome o;
  tweet->TweetText("", Into(o));
  EXPECT_TRUE(o.called);
  EXPECT_FALSE(o.success);
  EXPECT_FALSE(o.hadReply);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error:text[] is empty or too long."));
  run_->Step(5);
  EXPECT_EQ(relay_->Count(), 0u);
  tweet->TweetText("", nullptr);  // no result to call: still nothing sent, nothing thrown
  run_->Step(2);
  EXPECT_EQ(relay_->Count(), 0u);
}

TEST_F(TweetTest, TextPostSendsTheProxyItsFieldsInOrderWithTokensMaskedInTheLog) {
  auto tweet = MakeTweet();
  Issued c = IssueCredentials();
  auto own = std::make_shared<Tweet>("user-7", c.consumerKey, c.consumerSecret, c.token, c.secret);
  engine::LogCapture log;
  Outcome o;
  own->TweetText("Hello + 猫", Into(o));
  ASSERT_TRUE(StepUntil([&] { return o.called; }));
  EXPECT_TRUE(o.success);
  auto sent = relay_->RequestsTo(kStatus);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields, (Fields{{"generateId", "user-7"},
                                    {"accessToken", c.token},
                                    {"accessTokenSecret", c.secret},
                                    {"parameters", "status"},
                                    {"parameters", "Hello + 猫"}}));
  EXPECT_TRUE(sent[0].authorization.empty()) << "the proxy request is not signed";
  for (const auto& r : log.Records()) {
    EXPECT_EQ(r.message.find(c.token), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(c.secret), std::string::npos) << r.message;
  }
}

TEST_F(TweetTest, ImagePostUploadsOnlyTheImageSignedThenPostsTheMediaId) {
  auto tweet = MakeTweet();
  Outcome o;
  tweet->TweetImage("picture", kJpeg, Into(o));
  ASSERT_TRUE(StepUntil([&] { return o.called; }));
  EXPECT_TRUE(o.success);

  auto uploads = relay_->RequestsTo(kUpload);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].status, 200);
  EXPECT_EQ(uploads[0].fields, (Fields{{"media_data", engine::Base64Encode(kJpeg)}}));
  EXPECT_EQ(uploads[0].body.find("oauth_"), std::string::npos);
  EXPECT_EQ(uploads[0].authorization.rfind("OAuth realm=\"Twitter API\",oauth_consumer_key=", 0), 0u)
      << uploads[0].authorization;
  EXPECT_EQ(uploads[0].authorization.find("secret"), std::string::npos);
  std::string mediaId = nlohmann::json::parse(uploads[0].answer)["media_id_string"];
  ASSERT_FALSE(mediaId.empty());

  auto statuses = relay_->RequestsTo(kStatus);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(Names(statuses[0].fields), (std::vector<std::string>{"generateId", "accessToken", "accessTokenSecret",
                                                                 "parameters", "parameters", "parameters",
                                                                 "parameters"}));
  EXPECT_EQ(Values(statuses[0].fields, "parameters"),
            (std::vector<std::string>{"status", "picture", "media_ids", mediaId}));
}

TEST_F(TweetTest, ImageWithATooLongTextIsUploadedAndThenRefused) {
  auto tweet = MakeTweet();
  Outcome o;
  tweet->TweetImage(std::string(141, 'x'), kJpeg, Into(o));
  ASSERT_TRUE(StepUntil([&] { return o.called; }));
  EXPECT_FALSE(o.success);
  EXPECT_FALSE(o.hadReply);
  EXPECT_EQ(relay_->RequestsTo(kUpload).size(), 1u);
  EXPECT_EQ(relay_->RequestsTo(kStatus).size(), 0u);
}

TEST_F(TweetTest, UploadAnswersWithAnErrorElement) {
  auto tweet = MakeTweet();
  struct Case {
    std::string answer;
    bool uploadSucceeds;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"<errors><error>Media type unrecognized.</error></errors>", false,
       "Ovrix.Twitter.Tweet.RequestThread.2:Failure."},
      {"<errors><error>Fish &amp; chips</error></errors>", true, "Ovrix.Twitter.Tweet.RequestThread.1:Success."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    relay_->Answer(kUpload, {200, c.answer});
    engine::LogCapture log;
    Outcome upload;
    tweet->MediaUpload(Into(upload), {"media_data", "AAAA"});
    ASSERT_TRUE(StepUntil([&] { return upload.called; }));
    EXPECT_EQ(upload.success, c.uploadSucceeds);
    EXPECT_TRUE(upload.hadReply);
    EXPECT_TRUE(log.Contains(c.logged));
    if (!c.uploadSucceeds) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\nError:Media type unrecognized."));
    }

    // Either way the picture post ends without a status: no media id came back.
    Outcome post;
    tweet->TweetImage("text", kJpeg, Into(post));
    ASSERT_TRUE(StepUntil([&] { return post.called; }));
    EXPECT_FALSE(post.success);
    EXPECT_TRUE(post.hadReply);
  }
  EXPECT_EQ(relay_->RequestsTo(kStatus).size(), 0u);
}

TEST_F(TweetTest, UploadPairsIgnoreAnUnpairedNameAndRefuseARepeatedOne) {
  auto tweet = MakeTweet();
  Outcome o;
  tweet->MediaUpload(Into(o), {"media_data", "AAAA", "alt_text"});
  ASSERT_TRUE(StepUntil([&] { return o.called; }));
  EXPECT_TRUE(o.success);
  ASSERT_EQ(relay_->RequestsTo(kUpload).size(), 1u);
  EXPECT_EQ(relay_->RequestsTo(kUpload)[0].fields, (Fields{{"media_data", "AAAA"}}));

  EXPECT_THROW(tweet->MediaUpload(nullptr, {"media_data", "AAAA", "media_data", "BBBB"}),
               Ovrix::Twitter::DuplicateParameterError);
  run_->Step(3);
  EXPECT_EQ(relay_->RequestsTo(kUpload).size(), 1u);
}

TEST_F(TweetTest, ServerRefusesATamperedOrReplayedSignature) {
  auto tweet = MakeTweet();
  struct Case {
    const char* name;
    social_test::Relay::Tamper tamper;
    bool accepted;
  };
  auto replace = [](std::string& text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  std::string lastAuthorization;
  const std::vector<Case> cases = {
      {"untouched", [&](std::string& a, std::string&) { lastAuthorization = a; }, true},
      {"replayed", [&](std::string& a, std::string&) { a = lastAuthorization; }, false},
      {"signature changed",
       [&](std::string& a, std::string&) {
         auto at = a.find("oauth_signature=\"") + 17;
         a[at] = a[at] == 'A' ? 'B' : 'A';
       },
       false},
      {"body changed", [&](std::string&, std::string& b) { replace(b, "AAAA", "AAAB"); }, false},
      {"field added", [&](std::string&, std::string& b) { b += "&extra=1"; }, false},
      {"timestamp changed", [&](std::string& a, std::string&) { replace(a, "oauth_timestamp=\"", "oauth_timestamp=\"9"); },
       false},
      {"no header", [&](std::string& a, std::string&) { a.clear(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    relay_->SetTamper(c.tamper);
    engine::LogCapture log;
    Outcome o;
    tweet->MediaUpload(Into(o), {"media_data", "AAAA"});
    ASSERT_TRUE(StepUntil([&] { return o.called; }));
    EXPECT_EQ(o.success, c.accepted);
    EXPECT_EQ(relay_->Requests().back().status, c.accepted ? 200 : 401);
    if (!c.accepted) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Ovrix.Twitter.Tweet.RequestThread.3:Failure."));
    }
  }
}

TEST_F(TweetTest, ServerRefusesASignatureMadeWithTheWrongSecret) {
  Issued c = IssueCredentials();
  for (auto tweet : {std::make_shared<Tweet>("u", c.consumerKey, "not-the-secret", c.token, c.secret),
                     std::make_shared<Tweet>("u", c.consumerKey, c.consumerSecret, c.token, c.secret + "0"),
                     std::make_shared<Tweet>("u", "other-app", c.consumerSecret, c.token, c.secret)}) {
    Outcome o;
    tweet->MediaUpload(Into(o), {"media_data", "AAAA"});
    ASSERT_TRUE(StepUntil([&] { return o.called; }));
    EXPECT_FALSE(o.success);
    EXPECT_EQ(relay_->Requests().back().status, 401);
  }
}

}  // namespace

namespace {

TEST_F(TweetTest, TokensIssuedBeforeAServerRestartStillVerify) {
  auto tweet = MakeTweet();
  server_->Stop();
  std::string error;
  ASSERT_TRUE(server_->Start(&error)) << error;  // same database, new port
  relay_ = std::make_unique<social_test::Relay>(std::stoi(server_->Base().substr(server_->Base().rfind(':') + 1)));
  assets_.reset();
  assets_ = std::make_unique<social_test::PointedAssets>(relay_->Base());
  Ovrix::Twitter::ApiExtenstions::SetBase(relay_->Base());
  Outcome o;
  tweet->MediaUpload(Into(o), {"media_data", "AAAA"});
  ASSERT_TRUE(StepUntil([&] { return o.called; }));
  EXPECT_TRUE(o.success);
}

}  // namespace

namespace {

TEST(TweetThreadHost, IsMadeOnceKeptAcrossScenesRunsDelaysAndCanBeDestroyed) {
  engine::testing::Runner run;
  run.SetScenes({{"A", [] { engine::GameObject::Create("in A"); }}, {"B", [] {}}});
  run.LoadScene(0);
  auto* host = Ovrix::Twitter::TweetThread::Instance();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Ovrix::Twitter::TweetThread::Instance(), host);
  EXPECT_EQ(host->gameObject().name(), "___Ovrix.Twitter.TweetThread");

  int ran = 0;
  Ovrix::Twitter::TweetThread::DelayExecute(0.5f, [&ran] { ++ran; });
  Ovrix::Twitter::TweetThread::DelayExecute(0.1f, nullptr);  // nothing to run: just waits
  run.LoadScene(1);
  run.StepSeconds(0.45f);
  EXPECT_EQ(ran, 0);
  run.StepSeconds(0.1f);
  EXPECT_EQ(ran, 1) << "the wait survived the scene change";
  EXPECT_NE(engine::GameObject::Find("___Ovrix.Twitter.TweetThread"), nullptr);

  Ovrix::Twitter::TweetThread::Destroy();
  run.Step();
  EXPECT_EQ(engine::GameObject::Find("___Ovrix.Twitter.TweetThread"), nullptr);
  auto* again = Ovrix::Twitter::TweetThread::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->gameObject().activeSelf());
}

}  // namespace
