#include "puzzle/shoot_bubble.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/game_controller.h"

void ShootBubble::RemapReferences(const engine::CloneMap& map) {
  map.Remap(spriteRenderer);
  map.Remap(rigidBody);
  map.Remap(sphereCollider);
  for (auto& p : shootParticleList) map.Remap(p);
  map.Remap(nowParticle);
}

void ShootBubble::Initilize(engine::SpritePtr sprite, int type) {
  if (engine::SpriteRenderer* sr = spriteRenderer.get()) sr->sprite(std::move(sprite));
  intShootType = type;
  oldVec = transform().position();
}

void ShootBubble::SetTrigger(bool trigger) {
  if (engine::SphereCollider* c = sphereCollider.get()) c->isTrigger(trigger);
}
