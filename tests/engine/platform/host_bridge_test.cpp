/*
 * Checks both directions of the host bridge: calls the game makes to the host, and messages the
 * host sends back to a receiver registered by name. The desktop bridge answers a rewarded video by
 * itself, while the fake just records calls and leaves the answers to the test, which sends them
 * with SendMessage. The last test covers which bridge Platform hands out.
 */
#include "engine/platform/host_bridge.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {

class HostBridgeTest : public ::testing::Test {
 protected:
  // The bridge set on Platform is shared by the whole process, so a fake left in place would reach
  // the tests that follow.
  void TearDown() override { Platform::Reset(); }

  // Registers a receiver under the agent's name that records what arrives.
  void Listen(HostBridge& bridge) {
    // The view is copied into a string, so the record does not depend on the sender's buffer. The
    // lambda holds the fixture, which outlives the bridges made inside the test bodies.
    bridge.SetMessageReceiver(HostBridge::kAgentReceiver,
                              [this](std::string_view m) { received.emplace_back(m); });
  }
  std::vector<std::string> received;
};

// The receiver has to be registered before the call, because the answer arrives while
// showRewardedVideo is still running.
TEST_F(HostBridgeTest, DesktopStandInCountsARewardedVideoAsWatchedAtOnce) {
  DesktopHostBridge bridge;
  Listen(bridge);
  EXPECT_FALSE(bridge.onDevice());
  bridge.showRewardedVideo();
  EXPECT_EQ(received, std::vector<std::string>{"onCallRewardedVideo"});
}

TEST_F(HostBridgeTest, DesktopStandInOnlyLogsTheOtherCalls) {
  DesktopHostBridge bridge;
  Listen(bridge);
  LogCapture capture;
  bridge.init();
  bridge.showInterstitial();
  bridge.showBanner();
  bridge.hideBanner();
  bridge.showUser();
  bridge.showPrivacy();
  EXPECT_EQ(bridge.getParamExFun("any"), "");
  EXPECT_TRUE(received.empty());
  // Six calls without a result plus getParamExFun make seven lines.
  EXPECT_EQ(capture.Count(LogLevel::Debug), 7);
  EXPECT_TRUE(capture.Contains(LogLevel::Debug, "showBanner"));
  EXPECT_EQ(capture.Count(LogLevel::Warning) + capture.Count(LogLevel::Error), 0);
}

TEST_F(HostBridgeTest, FakeRecordsCallsAndLetsTheTestAnswer) {
  FakeHostBridge bridge;
  bridge.params["adUnit"] = "banner-1";
  Listen(bridge);
  bridge.init();
  bridge.showRewardedVideo();
  EXPECT_EQ(bridge.getParamExFun("adUnit"), "banner-1");
  EXPECT_EQ(bridge.getParamExFun("other"), "");
  bridge.showBanner();
  bridge.hideBanner();
  // A parameter lookup is recorded with its key after a colon, also when the key is unknown and
  // the answer is empty.
  EXPECT_EQ(bridge.calls,
            (std::vector<std::string>{"init", "showRewardedVideo", "getParamExFun:adUnit",
                                      "getParamExFun:other", "showBanner", "hideBanner"}));
  EXPECT_EQ(bridge.CountOf("showBanner"), 1);
  EXPECT_TRUE(received.empty());  // the fake never answers by itself
  EXPECT_TRUE(bridge.SendMessage(HostBridge::kAgentReceiver, "onFailRewardedVideo"));
  EXPECT_TRUE(bridge.SendMessage(HostBridge::kAgentReceiver, "onCloseRewardedVideo"));
  EXPECT_EQ(received, (std::vector<std::string>{"onFailRewardedVideo", "onCloseRewardedVideo"}));
}

TEST_F(HostBridgeTest, MessageToAnUnknownReceiverIsLoggedAndDropped) {
  FakeHostBridge bridge;
  LogCapture capture;
  EXPECT_FALSE(bridge.SendMessage("Nobody", "onCallRewardedVideo"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Nobody"));
  Listen(bridge);
  bridge.RemoveMessageReceiver(HostBridge::kAgentReceiver);
  EXPECT_FALSE(bridge.SendMessage(HostBridge::kAgentReceiver, "onCallRewardedVideo"));
  EXPECT_TRUE(received.empty());
}

// The receiver removes its own entry and then throws, so SendMessage must cope with the entry
// vanishing during the call and keep the exception from escaping. It still returns true, as a
// receiver was found; the second send finds none and returns false.
TEST_F(HostBridgeTest, FailingReceiverIsLoggedAndMayRemoveItself) {
  FakeHostBridge bridge;
  bridge.SetMessageReceiver("Agent", [&bridge](std::string_view) {
    bridge.RemoveMessageReceiver("Agent");
    throw std::runtime_error("handler broke");
  });
  LogCapture capture;
  EXPECT_TRUE(bridge.SendMessage("Agent", "onCallRewardedVideo"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "handler broke"));
  EXPECT_FALSE(bridge.SendMessage("Agent", "onCallRewardedVideo"));
}

TEST_F(HostBridgeTest, PlatformBridgeIsTheDesktopStandInUnlessReplaced) {
  EXPECT_FALSE(Platform::Bridge().onDevice());
  auto fake = std::make_shared<FakeHostBridge>();
  Platform::SetBridge(fake);
  Platform::Bridge().showInterstitial();
  EXPECT_EQ(fake->calls, std::vector<std::string>{"showInterstitial"});
  // A null bridge brings the desktop one back.
  Platform::SetBridge(nullptr);
  EXPECT_FALSE(Platform::Bridge().onDevice());
}

}  // namespace
}  // namespace engine
