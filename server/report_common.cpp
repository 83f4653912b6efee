#include "server/report_common.h"

#include "engine/core/log.h"
#include "foundation/debug_mode.h"
#include "foundation/main_manager.h"
#include "server/platform_info.h"

namespace Ovrix::report {

int DebugFlag() { return DebugModeOn() ? 1 : 0; }

std::string AppVersion() { return PlatformInfo::AppVersion(); }

std::string UserId() { return MainManager::GenerateId(); }

std::shared_ptr<Json2::JsonController> SendWithCallbacks(std::string url, Json2::Param param,
                                                         SuccessCallback success, FailureCallback failure,
                                                         std::string operation) {
  auto controller = std::make_shared<Json2::JsonController>(std::move(url), std::move(param));
  return controller->Start<Json2::JsonBase>(
      [success = std::move(success), failure = std::move(failure),
       operation = std::move(operation)](std::optional<Json2::JsonBase> reply) {
        if (reply) {
          if (success) success(*reply);
          return;
        }
        if (failure) failure();
        engine::LogError(operation + " : 通信失敗");
      },
      0);
}

}  // namespace Ovrix::report
