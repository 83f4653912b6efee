#pragma once
// A finish bubble launched for a move left at the clear, or one of its sparkles. A finish
// bubble waits for the controller to pop it once its time is up; a sparkle flickers and
// removes itself.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace engine {
class Rigidbody;
class SpriteRenderer;
}  // namespace engine

class FinishBubble final : public engine::Behaviour {
 public:
  FinishBubble() = default;
  FinishBubble(const FinishBubble&) = default;
  ENGINE_CLONEABLE(FinishBubble)
  void RemapReferences(const engine::CloneMap& map) override;

  engine::Ref<engine::SpriteRenderer> uiSprite;
  engine::Ref<engine::Rigidbody> rigidBody;
  float timer = 1.6f;
  // Set on the sparkle template.
  bool effect = false;

  void Initialize(engine::SpritePtr sprite);
  // Life time: 1.3 to 1.7 s for a bubble, 1.3 to 1.8 s for a sparkle, times `speed`.
  void EraseTimeSet(float speed);
  void Update() override;

 private:
  engine::Vector3 scaleDefault{1, 1, 1};
};
