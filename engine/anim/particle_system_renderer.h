#pragma once
// Draws the live particles of the ParticleSystem on the same object as sprites, each a
// square of the particle's size in world units, tinted by the particle's colour.

#include "engine/core/component.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"

namespace engine {

class ParticleSystemRenderer final : public Behaviour, public WorldDrawable {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& o);
  ~ParticleSystemRenderer() override;
  ENGINE_CLONEABLE(ParticleSystemRenderer)

  const SpritePtr& sprite() const { return sprite_; }
  void sprite(SpritePtr s) { sprite_ = std::move(s); }
  int sortingOrder() const { return sorting_order_; }
  void sortingOrder(int o) { sorting_order_ = o; }

  void OnEnable() override;
  void OnDisable() override;

  int drawOrder() const override { return sorting_order_; }
  const GameObject& drawObject() const override { return gameObject(); }
  void DrawWorld(RenderContext& ctx, const Camera& camera) override;

 private:
  SpritePtr sprite_;
  int sorting_order_ = 0;
  RenderSystem* system_ = nullptr;
};

}  // namespace engine
