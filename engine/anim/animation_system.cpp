/*
 * Steps the registered animators and then the particle emitters once per frame. Both enter and
 * leave through Add and Remove, and their system_ pointer tells whether they still belong here.
 * The lists hold plain pointers, so an object has to remove itself before it dies.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/standard_properties.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

AnimationSystem::AnimationSystem() { RegisterStandardAnimatedProperties(); }

AnimationSystem::~AnimationSystem() {
  // Clears the back pointers so that objects outliving the system do not reach for it later.
  for (Animator* a : animators_) a->system_ = nullptr;
  for (ParticleSystem* p : particles_) p->system_ = nullptr;
}

AnimationSystem* AnimationSystem::Current() {
  App* app = App::TryCurrent();
  return app == nullptr ? nullptr : app->GetSystem<AnimationSystem>();
}

void AnimationSystem::WarnMissing() {
  // Static, so the warning appears once per process, not once per App.
  static bool warned = false;
  if (!warned) {
    warned = true;
    LogWarning("Animation: the App has no animation system; animators and particles stand still");
  }
}

void AnimationSystem::Add(Animator* a) {
  // A second entry would advance the animator twice in a frame.
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}
void AnimationSystem::Remove(Animator* a) { std::erase(animators_, a); }
void AnimationSystem::Add(ParticleSystem* p) {
  if (std::find(particles_.begin(), particles_.end(), p) == particles_.end()) particles_.push_back(p);
}
void AnimationSystem::Remove(ParticleSystem* p) { std::erase(particles_, p); }

void AnimationSystem::OnAnimate(float dt) {
  // Handlers of clip events may enable, disable or destroy animators: walk a copy and skip
  // those that left the list.
  std::vector<Ref<Animator>> snapshot(animators_.begin(), animators_.end());
  for (const Ref<Animator>& ref : snapshot) {
    Animator* a = ref.get();
    // The reference is null for a destroyed animator, and system_ is cleared for a disabled one.
    // Animators enabled during the walk are not in the copy and start next frame.
    if (a == nullptr || a->system_ != this) continue;
    const float step = a->updateMode() == Animator::UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : dt;
    // Caught for each animator, so one failure does not stop the others.
    try {
      a->Advance(step);
    } catch (const std::exception& e) {
      LogError("Animator on '" + a->gameObject().name() + "' failed: " + e.what());
    } catch (...) {
      LogError("Animator on '" + a->gameObject().name() + "' failed with an unknown exception");
    }
  }
  // Copied only now, so it reflects what the animators' event handlers enabled or disabled.
  std::vector<Ref<ParticleSystem>> emitters(particles_.begin(), particles_.end());
  for (const Ref<ParticleSystem>& ref : emitters) {
    ParticleSystem* p = ref.get();
    if (p == nullptr || p->system_ != this) continue;
    p->Simulate(p->useUnscaledTime ? Time::unscaledDeltaTime() : dt);
  }
}

}  // namespace engine
