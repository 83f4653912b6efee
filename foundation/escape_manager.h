#pragma once
// The back-key dispatcher of a scene: every handler added to escapeAction runs, in the
// order added, in each frame in which the back key goes down. Each scene holds its own, so
// a newly loaded scene starts with no handlers.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class EscapeManager final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(EscapeManager)

  static engine::Ref<EscapeManager> instance;

  std::vector<std::function<void()>> escapeAction;

  void Awake() override;
  void Update() override;
};
