#pragma once
// Reports once per installation how the app was installed, with the user id.

#include <string>
#include <string_view>

namespace Ovrix {

class Referrer {
 public:
  // Sends the host's recorded referrer unless it is empty or was already answered; does not
  // wait for the reply.
  void SendReferrerTypeUser(std::string generateId);

  // The host's recorded referrer, empty when there is none or the host fails.
  std::string GetReferrerType();
  void RemoveReferrerType();

  static bool IsSendReferrerType();
  static void IsSendReferrerType(bool value);

 private:
  static constexpr std::string_view IsSendReferrerTypeKey =
      "Ovrix.Referrer.ReferrerManager.IsSendReferrerTypeKey";
};

}  // namespace Ovrix
