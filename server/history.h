#pragma once
// The error report of the library's sample scene.

#include <functional>
#include <optional>
#include <string>

#include "server/json2/json_base.h"

namespace Ovrix {

class History final {
 public:
  void InsertError(int spot, const std::string& userId, const std::string& error,
                   std::function<void(std::optional<Json2::JsonBase>)> result = {});
};

}  // namespace Ovrix
