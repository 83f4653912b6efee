#pragma once
// The game's side of the host's advertisement and legal-page bridge. Every request is
// forwarded to the host method of the same name and returns at once; the outcome of a
// rewarded video comes back as a message to the agent. Off the device requests are only
// logged, and a rewarded video counts as watched at once.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class HostBridge;
}

class AndroidAgent final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(AndroidAgent)

  AndroidAgent();

  static engine::Ref<AndroidAgent> instance;
  static constexpr std::string_view AndroidBridge = "com.game.AndroidBridge";

  std::function<void()> successCallback;
  std::function<void()> failureCallback;

  void showRewardedVideo();
  void showInterstitial();
  void showBanner();
  void hideBanner();
  void showUser();
  void showPrivacy();
  std::string getParamExFun(std::string_view param);
  void init();

  // The callbacks of the next rewarded video; either may be empty.
  void setRewardedVideoFun(std::function<void()> _successCallback, std::function<void()> _failureCallback);

  // Messages from the host.
  void onCallRewardedVideo();
  void onFailRewardedVideo();
  void onCloseRewardedVideo();

  void Awake() override;
  void OnDestroy() override;

 private:
  // The host's bridge on the device; null off it.
  static engine::HostBridge* getBridge();
  void OnHostMessage(std::string_view message);

  static engine::HostBridge* _androidBridge;
};
