#include "foundation/android_agent.h"

#include <exception>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/platform.h"

engine::Ref<AndroidAgent> AndroidAgent::instance;
engine::HostBridge* AndroidAgent::_androidBridge = nullptr;

namespace {

// A callback is the caller's code: a fault in it is logged and goes no further.
void RunCallback(const std::function<void()>& fn, std::string_view what) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    engine::LogError(std::string("AndroidAgent: the ") + std::string(what) + " callback failed: " + e.what());
  }
}

}  // namespace

AndroidAgent::AndroidAgent() { engine::LogInfo("AndroidAgent ctr"); }

engine::HostBridge* AndroidAgent::getBridge() {
  engine::HostBridge& bridge = engine::Platform::Bridge();
  if (!bridge.onDevice()) return nullptr;
  // The platform may be given another host (tests do); that one is fetched and set up anew.
  if (_androidBridge != &bridge) {
    engine::LogInfo("AndroidAgent getBridge");
    _androidBridge = &bridge;
    if (AndroidAgent* agent = instance.get()) {
      agent->init();
    } else {
      engine::LogInfo("AndroidAgent init");
      bridge.init();
      engine::LogInfo("AndroidAgent init ok");
    }
  }
  return _androidBridge;
}

void AndroidAgent::init() {
  engine::LogInfo("AndroidAgent init");
  engine::HostBridge& bridge = engine::Platform::Bridge();
  if (!bridge.onDevice()) return;
  bridge.init();
  engine::LogInfo("AndroidAgent init ok");
}

void AndroidAgent::Awake() {
  instance = this;
  engine::Ref<AndroidAgent> self(this);
  engine::Platform::Bridge().SetMessageReceiver(engine::HostBridge::kAgentReceiver,
                                                [self](std::string_view message) {
                                                  if (AndroidAgent* a = self.get()) a->OnHostMessage(message);
                                                });
  getBridge();
  engine::DontDestroyOnLoad(&transform().root().gameObject());
}

void AndroidAgent::OnDestroy() {
  if (instance == this) {
    instance.reset();
    engine::Platform::Bridge().RemoveMessageReceiver(engine::HostBridge::kAgentReceiver);
  }
}

void AndroidAgent::OnHostMessage(std::string_view message) {
  if (message == "onCallRewardedVideo") {
    onCallRewardedVideo();
  } else if (message == "onFailRewardedVideo") {
    onFailRewardedVideo();
  } else if (message == "onCloseRewardedVideo") {
    onCloseRewardedVideo();
  } else {
    engine::LogError("AndroidAgent: unknown message from the host: " + std::string(message));
  }
}

void AndroidAgent::showRewardedVideo() {
  engine::LogInfo("AndroidAgent showRewardedVideo");
  if (engine::HostBridge* b = getBridge()) {
    b->showRewardedVideo();
  } else {
    onCallRewardedVideo();
  }
}

void AndroidAgent::showInterstitial() {
  engine::LogInfo("AndroidAgent showInterstitial");
  if (engine::HostBridge* b = getBridge()) b->showInterstitial();
}

void AndroidAgent::showBanner() {
  engine::LogInfo("AndroidAgent showBanner");
  if (engine::HostBridge* b = getBridge()) b->showBanner();
}

void AndroidAgent::hideBanner() {
  engine::LogInfo("AndroidAgent hideBanner");
  if (engine::HostBridge* b = getBridge()) b->hideBanner();
}

void AndroidAgent::showUser() {
  engine::LogInfo("AndroidAgent showUser");
  if (engine::HostBridge* b = getBridge()) b->showUser();
}

void AndroidAgent::showPrivacy() {
  engine::LogInfo("AndroidAgent showPrivacy");
  if (engine::HostBridge* b = getBridge()) b->showPrivacy();
}

std::string AndroidAgent::getParamExFun(std::string_view param) {
  if (engine::HostBridge* b = getBridge()) return b->getParamExFun(param);
  return "";
}

void AndroidAgent::setRewardedVideoFun(std::function<void()> _successCallback,
                                       std::function<void()> _failureCallback) {
  successCallback = std::move(_successCallback);
  failureCallback = std::move(_failureCallback);
}

void AndroidAgent::onCallRewardedVideo() {
  engine::LogInfo("AndroidAgent onCallRewardedVideo");
  if (!successCallback) return;
  // Both are forgotten before the reward runs, so a callback that registers the next
  // video's callbacks keeps them.
  std::function<void()> fn = std::move(successCallback);
  successCallback = nullptr;
  failureCallback = nullptr;
  RunCallback(fn, "reward");
}

void AndroidAgent::onFailRewardedVideo() {
  engine::LogInfo("AndroidAgent onFailRewardedVideo");
  if (!failureCallback) return;
  std::function<void()> fn = std::move(failureCallback);
  successCallback = nullptr;
  failureCallback = nullptr;
  RunCallback(fn, "failure");
}

void AndroidAgent::onCloseRewardedVideo() { engine::LogInfo("AndroidAgent onCloseRewardedVideo"); }
