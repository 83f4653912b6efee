#pragma once
// Holds a particle object for an effect prefab; nothing reads it.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class EffectParticleSet final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(EffectParticleSet)

  engine::Ref<engine::GameObject> particles;

  // A copied effect keeps pointing at its own particles, not the original's.
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(particles); }
};
