#pragma once
// Advances the enabled animators and particle emitters in the frame's animate phase (after
// the routines, before LateUpdate), in the order they were enabled. Particles are drawn by
// ParticleSystemRenderer through the render part.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {

class Animator;
class ParticleSystem;

class AnimationSystem final : public System {
 public:
  AnimationSystem();
  ~AnimationSystem() override;

  const char* Name() const override { return "animation"; }
  void OnAnimate(float dt) override;

  // The running App's animation system, or nullptr.
  static AnimationSystem* Current();
  // Logged once: animators and emitters enabled while the App has no animation system.
  static void WarnMissing();

  // For Animator and ParticleSystem.
  void Add(Animator* a);
  void Remove(Animator* a);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  std::size_t animatorCount() const { return animators_.size(); }

 private:
  std::vector<Animator*> animators_;
  std::vector<ParticleSystem*> particles_;
};

}  // namespace engine
