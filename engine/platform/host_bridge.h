#pragma once
// The advertisement and page host ("com.game.AndroidBridge"). The game calls the host's
// methods by name; the host answers the rewarded video by messages addressed to a named
// receiver, always on the game thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class HostBridge {
 public:
  static constexpr std::string_view kClassName = "com.game.AndroidBridge";
  // The receiver name the host addresses its messages to.
  static constexpr std::string_view kAgentReceiver = "AndroidAgent";

  using MessageHandler = std::function<void(std::string_view message)>;

  virtual ~HostBridge() = default;

  // True when a real host answers the calls; false for the desktop stand-in.
  virtual bool onDevice() const = 0;
  virtual void init() = 0;
  virtual void showRewardedVideo() = 0;
  virtual void showInterstitial() = 0;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void showUser() = 0;
  virtual void showPrivacy() = 0;
  virtual std::string getParamExFun(std::string_view param) = 0;

  // One handler per receiver name; a second registration replaces the first.
  void SetMessageReceiver(std::string_view receiver, MessageHandler handler);
  void RemoveMessageReceiver(std::string_view receiver);
  // The host's way back. False (and logged) when nobody listens under that name.
  // A handler that throws is logged; the error goes no further.
  bool SendMessage(std::string_view receiver, std::string_view message);

 private:
  std::map<std::string, MessageHandler, std::less<>> receivers_;
};

// Off the device: every call is dropped with a debug line, except that a rewarded video
// counts as watched at once ("onCallRewardedVideo" to the agent).
class DesktopHostBridge final : public HostBridge {
 public:
  bool onDevice() const override { return false; }
  void init() override;
  void showRewardedVideo() override;
  void showInterstitial() override;
  void showBanner() override;
  void hideBanner() override;
  void showUser() override;
  void showPrivacy() override;
  std::string getParamExFun(std::string_view param) override;
};

// For tests: records every call and answers nothing by itself; the test plays the host
// with SendMessage.
class FakeHostBridge final : public HostBridge {
 public:
  bool onDevice() const override { return device; }
  void init() override { calls.emplace_back("init"); }
  void showRewardedVideo() override { calls.emplace_back("showRewardedVideo"); }
  void showInterstitial() override { calls.emplace_back("showInterstitial"); }
  void showBanner() override { calls.emplace_back("showBanner"); }
  void hideBanner() override { calls.emplace_back("hideBanner"); }
  void showUser() override { calls.emplace_back("showUser"); }
  void showPrivacy() override { calls.emplace_back("showPrivacy"); }
  std::string getParamExFun(std::string_view param) override;

  int CountOf(std::string_view call) const;

  bool device = true;
  // Calls in order; getParamExFun is recorded as "getParamExFun:<param>".
  std::vector<std::string> calls;
  // What getParamExFun answers (the empty text for names not listed).
  std::map<std::string, std::string, std::less<>> params;
};

}  // namespace engine
