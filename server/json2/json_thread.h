#pragma once
// The host of every request routine. It has no state: its object exists so that
// requests outlive the scene that started them.

#include "engine/core/component.h"

namespace Ovrix::Json2 {

class JsonThread final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(JsonThread)
};

}  // namespace Ovrix::Json2
