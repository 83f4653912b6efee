#pragma once
// One dot of the aim guide. A dot that lies on a cell or on the ceiling hides itself for a
// moment; the guide then shows the dots only up to the first hidden one, so the dotted
// path ends where the shot will meet the board.

#include "engine/core/component.h"

namespace engine {
class Collider;
class SpriteRenderer;
}  // namespace engine

class ShootLine final : public engine::Behaviour {
 public:
  ShootLine() = default;
  ShootLine(const ShootLine&) = default;
  ENGINE_CLONEABLE(ShootLine)
  void RemapReferences(const engine::CloneMap& map) override;

  // The dot stays hidden while this is at or above 0.
  float timer = 0;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  // Whether the dot is drawn (its object stays active so that it keeps touching cells).
  bool Shown() const;
  void Show(bool on);
  // Hides the dot for the next 0.06 s.
  void Hit();

  void Update() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerEnter(engine::Collider& other) override { OnTriggerStay(other); }

  // The normal board has a ceiling the dots stop at; the rotating board has none.
  static bool TouchStops(const engine::GameObject& other, int stageType);
};
