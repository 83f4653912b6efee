/*
 * Stands in for the host services on a desktop by writing a debug line and doing nothing else, so
 * game code can call them without asking about the platform.
 */
#include "engine/platform/host_services.h"

#include "engine/core/log.h"

namespace engine {

void DesktopReferrerSource::removeReferrerType() {
  LogDebug("ReferrerSource: no install referrer on this platform");
}

void DesktopNotificationHost::setNotification(int id, std::string_view, std::string_view,
                                              std::string_view, std::string_view, int delayTime,
                                              bool) {
  LogDebug("NotificationHost: no local notifications on this platform; id " + std::to_string(id) +
           " in " + std::to_string(delayTime) + " s dropped");
}

void DesktopNotificationHost::cancelNotification(int id) {
  LogDebug("NotificationHost: cancel of id " + std::to_string(id) + " dropped");
}

// Logs one line with the number of ids, so an empty list is reported as 0 ids.
void DesktopNotificationHost::cancelNotification(const std::vector<int>& ids) {
  LogDebug("NotificationHost: cancel of " + std::to_string(ids.size()) + " ids dropped");
}

}  // namespace engine
