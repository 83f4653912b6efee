#include "puzzle/star_get_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

void StarGetAnimation::RemapReferences(const engine::CloneMap& map) { map.Remap(targetObject); }

void StarGetAnimation::Initialize(engine::GameObject* target) {
  targetObject = target;
  // A copy of a star that already flew starts again from where that one started.
  if (firstVec != engine::Vector3::zero()) transform().position(firstVec);
  firstVec = transform().position();
  maxDist = target != nullptr ? engine::Vector3::Distance(firstVec, target->transform().position()) : 0;
  firstWaitTime = 0.4f;
  lastWaitTime = 0.4f;
}

void StarGetAnimation::Update() {
  const float dt = engine::Time::deltaTime();
  firstWaitTime -= dt;
  if (firstWaitTime > 0) return;
  const engine::GameObject* target = targetObject.get();
  const engine::Vector3 to = target != nullptr ? target->transform().position() : transform().position();
  if (engine::Vector3::Distance(transform().position(), to) <= 0.01f) {
    lastWaitTime -= dt;
    if (lastWaitTime <= 0) engine::Destroy(&gameObject());
    return;
  }
  transform().position(engine::Vector3::MoveTowards(transform().position(), to, dt * moveSpeedCorrect * moveSpeed * maxDist));
}
