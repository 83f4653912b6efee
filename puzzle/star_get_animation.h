#pragma once
// The star that flies from the header's gauge to its icon when the score passes a star
// threshold, waits there a moment and vanishes.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}  // namespace engine

class StarGetAnimation final : public engine::Behaviour {
 public:
  StarGetAnimation() = default;
  StarGetAnimation(const StarGetAnimation&) = default;
  ENGINE_CLONEABLE(StarGetAnimation)
  void RemapReferences(const engine::CloneMap& map) override;

  engine::Ref<engine::GameObject> targetObject;
  engine::Vector3 firstVec{};
  float moveSpeed = 6;
  float firstWaitTime = 0.4f;
  float lastWaitTime = 0.4f;
  float moveSpeedCorrect = 0.5f;
  float maxDist = 0;

  void Initialize(engine::GameObject* target);
  void Update() override;
};
