#include "server/general.h"

#include "server/url.h"

namespace Ovrix {

using engine::json::Read;

void FromJson(const engine::json::Json& j, GeneralDto& out) {
  Read(j, "id", out.id);
  Read(j, "active", out.active);
  Read(j, "int1", out.int1);
  Read(j, "int2", out.int2);
  Read(j, "int3", out.int3);
  Read(j, "int4", out.int4);
  Read(j, "int5", out.int5);
  Read(j, "string1", out.string1);
  Read(j, "string2", out.string2);
  Read(j, "string3", out.string3);
  Read(j, "string4", out.string4);
  Read(j, "string5", out.string5);
  Read(j, "common", out.common);
  Read(j, "start", out.start);
  Read(j, "end", out.end);
}

void FromJson(const engine::json::Json& j, GeneralJson& out) {
  Json2::FromJson(j, static_cast<Json2::JsonBase&>(out));
  std::vector<GeneralDto> list;
  if (Read(j, "generalList", list)) out.generalList = std::move(list);
}

std::shared_ptr<Json2::JsonController> General::GetGeneralList(Json2::TypedResult<GeneralJson> result) {
  auto controller =
      std::make_shared<Json2::JsonController>(Url::General("GetGeneralList"), Json2::Param{std::vector<Json2::Value>{}});
  return controller->Start<GeneralJson>(std::move(result), 0);
}

}  // namespace Ovrix
