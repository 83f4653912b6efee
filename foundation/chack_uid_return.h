#pragma once
// A placeholder of the title scene for a user-id check that was never built: it keeps a
// reference to the title's manager and its two operations, bound to buttons, do nothing.

#include "engine/core/component.h"
#include "engine/core/object.h"

class TitleManager;

class ChackUidReturn final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ChackUidReturn)

  // Set by the scene; nothing reads it.
  engine::Ref<TitleManager> restartAction;

  void Start() override {}
  void CheckUID() {}
  void SendData() {}
};
