#pragma once
// The members every reply of the game server carries. Reply records derive from it and
// read their own members after the base ones.

#include <string>

#include "engine/net/json.h"

namespace Ovrix::Json2 {

class JsonBase {
 public:
  virtual ~JsonBase() = default;

  bool eof = false;
  std::string error;
  std::string serverDateTime;
};

inline void FromJson(const engine::json::Json& j, JsonBase& out) {
  engine::json::Read(j, "eof", out.eof);
  engine::json::Read(j, "error", out.error);
  engine::json::Read(j, "serverDateTime", out.serverDateTime);
}

}  // namespace Ovrix::Json2
