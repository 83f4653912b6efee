#include "server/referrer.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/host_services.h"
#include "engine/platform/platform.h"
#include "engine/store/key_value_store.h"
#include "server/json2/json_base.h"
#include "server/json2/json_controller.h"
#include "server/url.h"

namespace Ovrix {

bool Referrer::IsSendReferrerType() { return engine::Prefs::GetInt(IsSendReferrerTypeKey, 0) == 1; }

void Referrer::IsSendReferrerType(bool value) {
  engine::Prefs::SetInt(IsSendReferrerTypeKey, value ? 1 : 0);
  engine::Prefs::Save();
}

std::string Referrer::GetReferrerType() {
  try {
    return engine::Platform::Referrer().getReferrerType();
  } catch (const std::exception& e) {
    engine::LogError(std::string("ReferrerManager.GetReferrerType : ") + e.what());
    return {};
  }
}

void Referrer::RemoveReferrerType() {
  try {
    engine::Platform::Referrer().removeReferrerType();
  } catch (const std::exception& e) {
    engine::LogError(std::string("ReferrerManager.RemoveReferrerType : ") + e.what());
  }
}

void Referrer::SendReferrerTypeUser(std::string generateId) {
  std::string type = GetReferrerType();
  if (type.empty() || IsSendReferrerType()) return;
  std::vector<Json2::Value> fields{"referrerType", type, "generateId", std::move(generateId)};
  auto controller = std::make_shared<Json2::JsonController>(Url::Referrer("RegisterUser"),
                                                            Json2::Param{std::move(fields)});
  controller->Start<Json2::JsonBase>(
      [](std::optional<Json2::JsonBase> reply) {
        if (!reply) {
          // The flag stays unset, so the next start-up tries again.
          engine::LogError("ReferrerManager.SendReferrerTypeUser.RemoveReferrerType : 通信失敗");
          return;
        }
        try {
          Referrer().RemoveReferrerType();
        } catch (const std::exception& e) {
          engine::LogError(std::string("ReferrerManager.SendReferrerTypeUser.RemoveReferrerType\n") +
                           e.what() + "\n");
        }
        engine::LogInfo("ReferrerManager.SendReferrerTypeUser : Success");
        IsSendReferrerType(true);
      },
      0);
}

}  // namespace Ovrix
