#pragma once
// A map decoration's two animations: the opening, played once when the decoration is first
// earned, and the idle loop after it. The animator sits on a child of the decoration, so
// the opening can hide it during its delay while the decoration itself stays in place.

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class DecoAnimManager final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DecoAnimManager)

  // Set by the scene.
  engine::Ref<engine::Animator> animator;
  std::shared_ptr<const engine::AnimatorController> open;
  std::shared_ptr<const engine::AnimatorController> normal;
  float delayTime = 0;
  float delayOpenTime = 1;

  bool IsOpen() const { return isOpen; }

  void Open();
  void Normal();
  void Update() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(animator); }

  bool isOpen = false;

 private:
  // True when the block the decoration stands on (its parent) is active.
  bool BlockActive() const;
  static engine::Routine OpenRoutine(engine::Ref<DecoAnimManager> self);
  static engine::Routine NormalRoutine(engine::Ref<DecoAnimManager> self);
};
