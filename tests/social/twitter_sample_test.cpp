// The sample scene run headless against the local game server: the login, the sign-in
// label, the on-screen log and its order, and a picture post that sends a JPEG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/encoding.h"
#include "engine/platform/protected_storage.h"
#include "engine/ui/button.h"
#include "server/user.h"
#include "social/twitter_sample.h"
#include "tests/social/social_fixture.h"

namespace {

using Ovrix::Twitter::TwitterController;
using Ovrix::Twitter::TwitterLoading;
using Ovrix::Twitter::TwitterSample;

class SampleSceneTest : public social_test::SocialServerTest {
 protected:
  engine::testing::RunnerOptions RunOptions() override {
    engine::testing::RunnerOptions o;
    o.draw_pixels = true;  // the picture post takes the screen
    return o;
  }
  void Load() {
    run_->SetScenes({{Ovrix::Twitter::TwitterSampleScene::kName, Ovrix::Twitter::TwitterSampleScene::Build}});
    run_->LoadScene(0);
    sample_ = engine::GameObject::Find("TwitterSample")->GetComponent<TwitterSample>();
    ASSERT_NE(sample_, nullptr);
  }
  bool Busy() const { return sample_->_twitterLoading->gameObject().activeSelf(); }
  std::string Label() const { return sample_->_initializeText->text(); }
  std::string Screen() const { return sample_->_log->text(); }
  void Press(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(std::string(name) + " Button");
    ASSERT_NE(go, nullptr) << name;
    auto* button = go->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << name;
    button->Press();
  }
  static void StoreFour() {
    for (const char* p : {"ConsumerKey", "ConsumerSecret", "AccessToken", "AccessTokenSecret"}) {
      engine::ProtectedStorage().Set(TwitterController::KeyOf(p), std::string("stored-") + p);
    }
  }

  TwitterSample* sample_ = nullptr;
};

TEST_F(SampleSceneTest, StoredCredentialsShowSignedInRightAfterTheLogin) {
  Ovrix::User().GenerateId("user-42");
  StoreFour();
  Load();
  EXPECT_TRUE(Busy()) << "the spinner shows until the login has answered";
  EXPECT_EQ(Label(), "未初始化");
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  EXPECT_EQ(Label(), TwitterSample::kSignedIn);
  EXPECT_EQ(sample_->_tweetText->text().rfind("テスト投稿:2026/12/01 09:00:", 0), 0u) << sample_->_tweetText->text();
  ASSERT_NE(sample_->_twitterController, nullptr);
  EXPECT_EQ(sample_->_twitterController->GenerateId(), "user-42");
  EXPECT_EQ(relay_->RequestsTo("/User/Register").size(), 0u);
  ASSERT_EQ(relay_->RequestsTo("/User/Login").size(), 1u);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(SampleSceneTest, ANewDeviceRegistersSignsInAndPostsTextAndAJpeg) {
  Load();
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  EXPECT_EQ(relay_->RequestsTo("/User/Register").size(), 1u);
  ASSERT_EQ(relay_->RequestsTo("/User/Login").size(), 1u);
  const std::string id = Ovrix::User().GenerateId();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(relay_->RequestsTo("/User/Login")[0].fields.at(0), (std::pair<std::string, std::string>{"generateId", id}));
  EXPECT_EQ(Label(), "未初始化");

  engine::LogCapture log;
  Press("Initialize");
  EXPECT_TRUE(Busy());
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  EXPECT_EQ(Label(), TwitterSample::kSignedIn);
  EXPECT_EQ(opened_.size(), 1u);
  run_->Step();  // the result's line reaches the screen before the next press

  Press("TweetText");
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  auto statuses = relay_->RequestsTo("/TwitterAndroid/StatusUpdate");
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].fields[0].second, id);
  EXPECT_EQ(statuses[0].fields[4].second, sample_->_tweetText->text());
  run_->Step();

  Press("TweetImage");
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  auto uploads = relay_->RequestsTo("/1.1/media/upload.json");
  ASSERT_EQ(uploads.size(), 1u) << [&] { std::string p; for (auto& w : relay_->Requests()) p += w.path + " " + std::to_string(w.status) + " " + w.answer.substr(0, 200) + "\n"; return p; }() << [&] { std::string all; for (auto& r : log.Records()) if (r.level != engine::LogLevel::Debug && r.message.size() < 300) all += r.message + "\n"; return all; }();
  EXPECT_EQ(uploads[0].status, 200);
  ASSERT_EQ(uploads[0].fields.size(), 1u);
  auto jpeg = engine::Base64Decode(uploads[0].fields[0].second);
  ASSERT_TRUE(jpeg);
  ASSERT_GT(jpeg->size(), 1000u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  EXPECT_EQ((*jpeg)[jpeg->size() - 2], 0xFF);
  EXPECT_EQ((*jpeg)[jpeg->size() - 1], 0xD9);
  EXPECT_EQ(relay_->RequestsTo("/TwitterAndroid/StatusUpdate").size(), 2u);

  run_->Step();
  EXPECT_EQ(Screen(),
            "Initialize\nInitializeSeccess\nTweetText\nTweetText:Success!!\nTweetImage\nTweetImage:Success!!\n");
  // The same lines go to the information log, in the order they reached the screen.
  std::vector<std::string> infos;
  for (const auto& r : log.Records()) {
    if (r.level == engine::LogLevel::Info && (r.message.rfind("Initialize", 0) == 0 || r.message.rfind("Tweet", 0) == 0)) {
      infos.push_back(r.message);
    }
  }
  EXPECT_EQ(infos, (std::vector<std::string>{"Initialize\n", "InitializeSeccess\n", "TweetText\n",
                                             "TweetText:Success!!\n", "TweetImage\n", "TweetImage:Success!!\n"}));
  // PURRVALE_SHOT_DIR keeps a picture of the finished screen for a person to look at.
  const char* shots = std::getenv("PURRVALE_SHOT_DIR");
  EXPECT_TRUE(run_->Screenshot(
      (shots != nullptr ? std::filesystem::path(shots) : run_->dataFolder()) / "twitter_sample.png"));
}

TEST_F(SampleSceneTest, TwoLogLinesInOneFrameShowNewestFirst) {
  Load();
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  sample_->Log("first");
  sample_->Log("second");
  EXPECT_EQ(Screen(), "") << "shown with the next frame";
  run_->Step();
  EXPECT_EQ(Screen(), "second\nfirst\n");
  run_->Step();
  EXPECT_EQ(Screen(), "second\nfirst\n");
}

TEST_F(SampleSceneTest, AFailedSignInAndAFailedLoginAreShown) {
  Ovrix::User().GenerateId("user-9");
  relay_->Answer("/User/Login", {500, ""});
  relay_->Answer("/TwitterAndroid/LoadAuthorizeUri", {503, ""});
  Load();
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  ASSERT_NE(sample_->_twitterController, nullptr) << "made whatever the login answered";
  EXPECT_EQ(sample_->_twitterController->GenerateId(), "user-9");
  Press("Initialize");
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  EXPECT_EQ(Label(), TwitterSample::kSignInFailed);
  run_->Step();
  EXPECT_EQ(Screen(), "Initialize\nInitializeFailure\n");
  // Posting without a sign-in fails rather than waiting.
  Press("TweetText");
  ASSERT_TRUE(StepUntil([&] { return !Busy(); }));
  run_->Step();
  // Both lines came within one frame: the newer shows first.
  EXPECT_EQ(Screen(), "Initialize\nInitializeFailure\nTweetText:Failure...\nTweetText\n");
}

TEST_F(SampleSceneTest, SpinnerTurnsTwoDegreesAFrame) {
  Load();
  engine::Transform& paw = sample_->_twitterLoading->_loading->gameObject().transform();
  float before = paw.localEulerAngles().z;
  run_->Step();
  float after = paw.localEulerAngles().z;
  float turned = std::fmod(before - after + 360.0f, 360.0f);
  EXPECT_NEAR(turned, 2.0f, 0.01f);
}

}  // namespace
