#include "puzzle/finish_bubble.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"

void FinishBubble::RemapReferences(const engine::CloneMap& map) {
  map.Remap(uiSprite);
  map.Remap(rigidBody);
}

void FinishBubble::Initialize(engine::SpritePtr sprite) {
  if (engine::SpriteRenderer* sr = uiSprite.get()) sr->sprite(std::move(sprite));
}

void FinishBubble::EraseTimeSet(float speed) {
  timer = engine::Random::Range(1.3f, effect ? 1.8f : 1.7f) * speed;
  scaleDefault = transform().localScale();
}

void FinishBubble::Update() {
  timer -= engine::Time::deltaTime();
  if (!effect) return;
  // Each axis is either kept or collapsed, frame by frame: the sparkle flickers.
  const float a = static_cast<float>(engine::Random::Range(-1, 1));
  const float b = static_cast<float>(engine::Random::Range(-1, 1));
  transform().localScale({scaleDefault.x * a, scaleDefault.y * b, 1});
  if (timer < 0.3f) engine::Destroy(&gameObject());
}
