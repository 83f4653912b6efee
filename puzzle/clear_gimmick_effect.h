#pragma once
// The flying target icon: placed where a target was counted, it stands a moment, then
// shrinks and flies to the target counter; when it arrives the shown counters go up by one,
// so the display rises as icons land rather than when the turn counted them.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class GameController;

class ClearGimmickEffect final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ClearGimmickEffect)
  void Update() override;

  engine::Ref<engine::GameObject> targetObject;  // where the counter stands (scene)
  engine::Ref<GameController> gameController;    // scene
  float moMoveTime = 0;
  float moMoveSpeed = 1;     // scene
  float moveSpeed = 1;       // scene
  float firstWaitTime = 0.5f;  // scene
  float scaleSpeed = 0.99f;  // scene

  // Close enough to the counter to count as arrived, in world units.
  static constexpr float kArriveDistance = 0.08f;
};
