/*
 * Turns live particles into screen quads. Enabling registers the component with the current
 * RenderSystem, and DrawWorld then reads the particles from the sibling ParticleSystem without
 * changing them.
 */
#include "engine/anim/particle_system_renderer.h"

#include <cmath>

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"

namespace engine {

// The registration is not copied: system_ stays null until the copy is enabled itself.
ParticleSystemRenderer::ParticleSystemRenderer(const ParticleSystemRenderer& o)
    : Behaviour(o), WorldDrawable(), sprite_(o.sprite_), sorting_order_(o.sorting_order_) {}

ParticleSystemRenderer::~ParticleSystemRenderer() {
  if (system_ != nullptr && RenderSystem::Current() == system_) system_->Unregister(this);
}

void ParticleSystemRenderer::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    system_ = rs;
  }
}

void ParticleSystemRenderer::OnDisable() {
  // The stored system is called only while it is still the current one, since it may have been
  // replaced since OnEnable.
  if (system_ != nullptr && RenderSystem::Current() == system_) system_->Unregister(this);
  system_ = nullptr;
}

void ParticleSystemRenderer::DrawWorld(RenderContext& ctx, const Camera& camera) {
  if (!sprite_ || !isActiveAndEnabled()) return;
  const ParticleSystem* ps = GetComponent<ParticleSystem>();
  if (ps == nullptr) return;
  const float k = camera.pixelsPerUnit();
  for (const ParticleSystem::Particle& p : ps->particles()) {
    if (!(p.size > 0) || p.color.a <= 0) continue;
    const Vector3 s = camera.WorldToScreenPoint(ps->WorldPosition(p));
    ScreenQuad q;
    q.cx = s.x;
    q.cy = ctx.letterbox().FlipY(s.y);
    // A particle of size 0.5 at 100 pixels per unit becomes a 50 pixel square.
    q.w = q.h = std::fabs(p.size) * k;
    ctx.Sprite(*sprite_, q, p.color);
  }
}

}  // namespace engine
