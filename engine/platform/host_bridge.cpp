/*
 * Routes messages from the host to handlers registered by name, and supplies the hosts used on the
 * desktop and in tests. A call such as showRewardedVideo goes out, and the answer comes back
 * through SendMessage, which looks up the receiver and runs its handler at once on the calling
 * thread. The handler table has no lock, so registration and sending belong on one thread.
 */
#include "engine/platform/host_bridge.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {
namespace {

void LogDropped(std::string_view call) {
  std::string message = "HostBridge: no host on this platform; ";
  message += call;
  message += " dropped";
  LogDebug(message);
}

}  // namespace

void HostBridge::SetMessageReceiver(std::string_view receiver, MessageHandler handler) {
  // An empty handler counts as removal, so a stored handler can be called without a check.
  if (!handler) {
    RemoveMessageReceiver(receiver);
    return;
  }
  receivers_.insert_or_assign(std::string(receiver), std::move(handler));
}

void HostBridge::RemoveMessageReceiver(std::string_view receiver) {
  const auto it = receivers_.find(receiver);
  if (it != receivers_.end()) receivers_.erase(it);
}

bool HostBridge::SendMessage(std::string_view receiver, std::string_view message) {
  const auto it = receivers_.find(receiver);
  if (it == receivers_.end()) {
    LogWarning("HostBridge: no receiver \"" + std::string(receiver) + "\" for message \"" +
               std::string(message) + "\"");
    return false;
  }
  // A copy: the handler may replace or remove its own registration.
  const MessageHandler handler = it->second;
  // Exceptions stop here, so a failing handler cannot unwind into the host's code. The result is
  // still true, since it tells only that a receiver was found.
  try {
    handler(message);
  } catch (const std::exception& e) {
    LogError("HostBridge: receiver \"" + std::string(receiver) + "\" failed on \"" +
             std::string(message) + "\": " + e.what());
  } catch (...) {
    LogError("HostBridge: receiver \"" + std::string(receiver) + "\" failed on \"" +
             std::string(message) + "\"");
  }
  return true;
}

void DesktopHostBridge::init() { LogDropped("init"); }

void DesktopHostBridge::showRewardedVideo() {
  LogDebug("HostBridge: no host on this platform; the rewarded video counts as watched");
  // The handler runs before this call returns, so the agent must be registered, and ready for the
  // answer, beforehand.
  SendMessage(kAgentReceiver, "onCallRewardedVideo");
}

void DesktopHostBridge::showInterstitial() { LogDropped("showInterstitial"); }
void DesktopHostBridge::showBanner() { LogDropped("showBanner"); }
void DesktopHostBridge::hideBanner() { LogDropped("hideBanner"); }
void DesktopHostBridge::showUser() { LogDropped("showUser"); }
void DesktopHostBridge::showPrivacy() { LogDropped("showPrivacy"); }

std::string DesktopHostBridge::getParamExFun(std::string_view) {
  LogDropped("getParamExFun");
  return {};
}

std::string FakeHostBridge::getParamExFun(std::string_view param) {
  calls.push_back("getParamExFun:" + std::string(param));
  // Looks up without inserting, so asking for an unknown name leaves `params` as the test set it.
  const auto it = params.find(param);
  return it == params.end() ? std::string() : it->second;
}

int FakeHostBridge::CountOf(std::string_view call) const {
  // Matches whole entries: a query for "level" is counted under "getParamExFun:level", not under
  // "getParamExFun".
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace engine
