#pragma once
// The pieces every report of the client shares: the values of the common fields and the
// success-and-failure reply handling.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/json2/json_base.h"
#include "server/json2/json_controller.h"

namespace Ovrix {

using SuccessCallback = std::function<void(const Json2::JsonBase&)>;
using FailureCallback = std::function<void()>;

namespace report {

// "debug": the play scene's debug switch as 0 or 1.
int DebugFlag();
// "app_ver".
std::string AppVersion();
// The stored user id at the moment of the call.
std::string UserId();

// Sends the fields and hands a reply record to `success`; no record calls `failure` and
// then logs "<operation> : 通信失敗".
std::shared_ptr<Json2::JsonController> SendWithCallbacks(std::string url, Json2::Param param,
                                                         SuccessCallback success, FailureCallback failure,
                                                         std::string operation);

}  // namespace report
}  // namespace Ovrix
