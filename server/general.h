#pragma once
// The server's general settings: numbered rows whose slots mean what the row's id says.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/json2/json_base.h"
#include "server/json2/json_controller.h"

namespace Ovrix {

class GeneralDto {
 public:
  int id = 0;
  bool active = false;
  int int1 = 0, int2 = 0, int3 = 0, int4 = 0, int5 = 0;
  std::string string1, string2, string3, string4, string5;
  std::string common, start, end;
};
void FromJson(const engine::json::Json& j, GeneralDto& out);

class GeneralJson : public Json2::JsonBase {
 public:
  // None when the reply has no list.
  std::optional<std::vector<GeneralDto>> generalList;
};
void FromJson(const engine::json::Json& j, GeneralJson& out);

class General final {
 public:
  // Posts a form without fields; the callback gets the record, or nothing when the reply
  // is missing or unreadable.
  std::shared_ptr<Json2::JsonController> GetGeneralList(Json2::TypedResult<GeneralJson> result);
};

}  // namespace Ovrix
