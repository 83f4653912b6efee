#include "foundation/android_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/platform.h"
#include "engine/testing/runner.h"
#include "foundation/ad_reward.h"

namespace {

class AndroidAgentTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Platform::Reset(); }
  void TearDown() override { engine::Platform::Reset(); }

  AndroidAgent* MakeAgent() { return engine::GameObject::Create("AndroidAgent")->AddComponent<AndroidAgent>(); }
  std::shared_ptr<engine::FakeHostBridge> InstallHost(bool on_device) {
    auto host = std::make_shared<engine::FakeHostBridge>();
    host->device = on_device;
    engine::Platform::SetBridge(host);
    return host;
  }

  engine::testing::Runner run;
  int successes = 0;
  int failures = 0;
};

TEST_F(AndroidAgentTest, OffTheDeviceARewardedVideoCountsAsWatchedAtOnce) {
  engine::LogCapture log;
  AndroidAgent* agent = MakeAgent();
  EXPECT_EQ(AndroidAgent::instance.get(), agent);
  agent->setRewardedVideoFun([this] { ++successes; }, [this] { ++failures; });
  agent->showRewardedVideo();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(agent->successCallback);
  EXPECT_FALSE(agent->failureCallback);
  EXPECT_TRUE(log.Contains("AndroidAgent showRewardedVideo"));
  EXPECT_TRUE(log.Contains("AndroidAgent onCallRewardedVideo"));
  // A second video without new callbacks grants nothing.
  agent->showRewardedVideo();
  EXPECT_EQ(successes, 1);
}

TEST_F(AndroidAgentTest, OffTheDeviceOtherRequestsOnlyLog) {
  auto host = InstallHost(false);
  engine::LogCapture log;
  AndroidAgent* agent = MakeAgent();
  agent->showBanner();
  agent->hideBanner();
  agent->showInterstitial();
  agent->showUser();
  agent->showPrivacy();
  EXPECT_EQ(agent->getParamExFun("x"), "");
  EXPECT_FALSE(log.Contains("AndroidAgent init")) << "no bridge is fetched off the device";
  agent->init();
  EXPECT_TRUE(host->calls.empty());
  for (const char* line : {"AndroidAgent ctr", "AndroidAgent init", "AndroidAgent showBanner", "AndroidAgent hideBanner",
                           "AndroidAgent showInterstitial", "AndroidAgent showUser", "AndroidAgent showPrivacy"}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  EXPECT_FALSE(log.Contains("AndroidAgent init ok"));
}

TEST_F(AndroidAgentTest, OnTheDeviceRequestsGoToTheHostAndInitRunsOnce) {
  auto host = InstallHost(true);
  host->params["campaign"] = "spring";
  engine::LogCapture log;
  AndroidAgent* agent = MakeAgent();
  agent->showBanner();
  agent->showRewardedVideo();
  agent->showInterstitial();
  EXPECT_EQ(agent->getParamExFun("campaign"), "spring");
  EXPECT_EQ(host->calls, (std::vector<std::string>{"init", "showBanner", "showRewardedVideo", "showInterstitial",
                                                   "getParamExFun:campaign"}));
  EXPECT_TRUE(log.Contains("AndroidAgent getBridge"));
  EXPECT_TRUE(log.Contains("AndroidAgent init ok"));
}

// What the host reports, in order, after the callbacks were registered and a video shown.
struct RewardCase {
  const char* name;
  bool withSuccess;
  bool withFailure;
  std::vector<const char*> reports;
  int successes;
  int failures;
  bool successKept;
  bool failureKept;
};

class RewardedVideoReports : public AndroidAgentTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideoReports, OnlyTheReportedOutcomeRunsAndClearsBothWhenItHadACallback) {
  const RewardCase& c = GetParam();
  auto host = InstallHost(true);
  AndroidAgent* agent = MakeAgent();
  std::function<void()> s, f;
  if (c.withSuccess) s = [this] { ++successes; };
  if (c.withFailure) f = [this] { ++failures; };
  agent->setRewardedVideoFun(s, f);
  agent->showRewardedVideo();
  EXPECT_EQ(successes + failures, 0) << "nothing runs before the host reports";
  for (const char* report : c.reports) {
    EXPECT_TRUE(host->SendMessage(engine::HostBridge::kAgentReceiver, report));
  }
  EXPECT_EQ(successes, c.successes);
  EXPECT_EQ(failures, c.failures);
  EXPECT_EQ(static_cast<bool>(agent->successCallback), c.successKept);
  EXPECT_EQ(static_cast<bool>(agent->failureCallback), c.failureKept);
}

INSTANTIATE_TEST_SUITE_P(
    Host, RewardedVideoReports,
    ::testing::Values(
        RewardCase{"Watched", true, true, {"onCallRewardedVideo"}, 1, 0, false, false},
        RewardCase{"WatchedTwice", true, true, {"onCallRewardedVideo", "onCallRewardedVideo"}, 1, 0, false, false},
        RewardCase{"Failed", true, true, {"onFailRewardedVideo", "onCallRewardedVideo"}, 0, 1, false, false},
        RewardCase{"FailedWithoutFailureCallbackKeepsTheReward", true, false,
                   {"onFailRewardedVideo", "onCallRewardedVideo"}, 1, 0, false, false},
        RewardCase{"WatchedWithoutSuccessCallbackKeepsTheFailure", false, true, {"onCallRewardedVideo"}, 0, 0,
                   false, true},
        RewardCase{"ClosedChangesNothing", true, true, {"onCloseRewardedVideo"}, 0, 0, true, true},
        RewardCase{"ClosedAfterWatchedLogsOnly", true, true, {"onCallRewardedVideo", "onCloseRewardedVideo"}, 1, 0,
                   false, false},
        RewardCase{"UnknownReportIsIgnored", true, true, {"onSomethingElse"}, 0, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidAgentTest, ARewardCallbackMayRegisterTheNextVideo) {
  InstallHost(true);
  AndroidAgent* agent = MakeAgent();
  agent->setRewardedVideoFun([&] { agent->setRewardedVideoFun([this] { ++successes; }, nullptr); }, nullptr);
  agent->onCallRewardedVideo();
  EXPECT_TRUE(agent->successCallback);
  agent->onCallRewardedVideo();
  EXPECT_EQ(successes, 1);
}

TEST_F(AndroidAgentTest, AFaultInACallbackIsLoggedAndGoesNoFurther) {
  engine::LogCapture log;
  AndroidAgent* agent = MakeAgent();
  agent->setRewardedVideoFun([] { throw std::runtime_error("shop closed"); }, nullptr);
  EXPECT_NO_THROW(agent->showRewardedVideo());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "shop closed"));
}

TEST(AdRewardShared, ExistsFromItsFirstUseAndGrantsTheRewardAtOnce) {
  ASSERT_NE(AdReward::Instance, nullptr);
  int granted = 0;
  AdReward::Instance->RewardStart([&] { ++granted; });
  EXPECT_EQ(granted, 1);
  EXPECT_TRUE(AdReward::Instance->showStart);
  EXPECT_FALSE(AdReward::Instance->adRewardAction);
  AdReward::Instance->RewardActionCheck();
  EXPECT_EQ(granted, 1);
  AdReward::Instance->RewardStart(nullptr);
  EXPECT_EQ(granted, 1);
}

}  // namespace
