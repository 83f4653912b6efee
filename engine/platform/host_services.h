/*
 * Separates the game from two host services through abstract classes, each with a desktop version
 * that does nothing lasting and a fake that records for tests. Game code works through the base
 * references, so the versions can be exchanged without changing it. The fakes keep their records
 * in public fields, which a test fills beforehand or reads afterwards.
 */
#pragma once
// The host's install-referrer receiver and local-notification class. The desktop has
// neither: the referrer is always empty and notifications are only logged.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ReferrerSource {
 public:
  // Virtual so that deleting through the base type runs the derived destructor.
  virtual ~ReferrerSource() = default;
  // How the app was installed, as the host recorded it; empty when nothing is recorded.
  virtual std::string getReferrerType() = 0;
  virtual void removeReferrerType() = 0;
};

class DesktopReferrerSource final : public ReferrerSource {
 public:
  std::string getReferrerType() override { return {}; }
  void removeReferrerType() override;
};

class FakeReferrerSource final : public ReferrerSource {
 public:
  std::string getReferrerType() override { return referrerType; }
  // Clears the stored type, so the next getReferrerType returns the empty text. The count rises
  // even when nothing was stored, so it tells calls, not actual removals.
  void removeReferrerType() override {
    referrerType.clear();
    ++removeCount;
  }
  std::string referrerType;
  int removeCount = 0;
};

class NotificationHost {
 public:
  virtual ~NotificationHost() = default;
  virtual void setNotification(int id, std::string_view title, std::string_view text,
                               std::string_view subText, std::string_view info, int delayTime,
                               bool timestamp) = 0;
  virtual void cancelNotification(int id) = 0;
  virtual void cancelNotification(const std::vector<int>& ids) = 0;
};

class DesktopNotificationHost final : public NotificationHost {
 public:
  void setNotification(int id, std::string_view title, std::string_view text,
                       std::string_view subText, std::string_view info, int delayTime,
                       bool timestamp) override;
  void cancelNotification(int id) override;
  void cancelNotification(const std::vector<int>& ids) override;
};

class FakeNotificationHost final : public NotificationHost {
 public:
  // Owns copies of the texts, because the string views passed in may be gone by the time a test
  // looks at them.
  struct Scheduled {
    int id;
    std::string title, text, subText, info;
    int delayTime;
    bool timestamp;
  };
  void setNotification(int id, std::string_view title, std::string_view text,
                       std::string_view subText, std::string_view info, int delayTime,
                       bool timestamp) override {
    // Appends without looking for the same id, so scheduling id 3 twice leaves two entries, in
    // call order.
    scheduled.push_back({id, std::string(title), std::string(text), std::string(subText),
                         std::string(info), delayTime, timestamp});
  }
  // Stored as a list of one, so both overloads share a record: cancelling 7 and then {1, 2} leaves
  // {7}, {1, 2}. Entries in `scheduled` are not removed.
  void cancelNotification(int id) override { cancelled.push_back({id}); }
  void cancelNotification(const std::vector<int>& ids) override { cancelled.push_back(ids); }
  std::vector<Scheduled> scheduled;
  std::vector<std::vector<int>> cancelled;
};

}  // namespace engine
