/*
 * Turns a sprite's world pose into a screen rectangle and hands it to the render context. Enabling
 * registers the object with the current RenderSystem, and disabling or destroying it takes it out
 * again. DrawWorld gets its rectangle from WorldQuad, reuses it while the pose, view and size
 * stand, then adds the sprite's own flips.
 */
#include "engine/render/sprite_renderer.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace engine {

ScreenQuad WorldQuad(const Transform& t, Vector2 size, const Camera& camera, const Letterbox& lb) {
  ScreenQuad q;
  Vector3 s = camera.WorldToScreenPoint(t.position());
  q.cx = s.x;
  q.cy = lb.FlipY(s.y);
  Vector3 scale = t.lossyScale();
  float k = camera.pixelsPerUnit();
  q.w = std::fabs(size.x * scale.x) * k;
  q.h = std::fabs(size.y * scale.y) * k;
  // The size above is absolute, so a mirrored scale survives only here: scale.x -2 with size.x 1.5
  // at 100 pixels per unit gives w 300 and flip_x set.
  q.flip_x = scale.x < 0;
  q.flip_y = scale.y < 0;
  // The object's right axis seen by the camera gives the on-screen angle.
  Vector3 right = Quaternion::Inverse(camera.transform().rotation()) * t.right();
  float ccw = std::atan2(right.y, right.x) * kRad2Deg;
  // Angles under a thousandth of a degree become exactly 0, so rounding noise leaves an upright
  // sprite unrotated.
  q.angle = std::fabs(ccw) < 1e-3f ? 0.0f : -ccw;
  return q;
}

// registered_, slot_ and placed_ are left at their defaults: the copy must register itself and do
// its own lookups.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& o)
    : Behaviour(o),
      WorldDrawable(),
      sprite_(o.sprite_),
      color_(o.color_),
      flip_x_(o.flip_x_),
      flip_y_(o.flip_y_),
      sorting_order_(o.sorting_order_),
      draw_mode_(o.draw_mode_),
      ambient_(o.ambient_),
      size_(o.size_),
      size_set_(o.size_set_) {}

SpriteRenderer::~SpriteRenderer() {
  if (registered_) {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  }
}

void SpriteRenderer::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registered_ = true;
  }
}

void SpriteRenderer::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  registered_ = false;
}

Vector2 SpriteRenderer::size() const {
  if (size_set_ || !sprite_) return size_;
  return sprite_->worldSize();
}

Vector2 SpriteRenderer::worldSize() const {
  Vector2 base = draw_mode_ == SpriteDrawMode::Sliced ? size()
                 : sprite_ ? sprite_->worldSize()
                           : Vector2{};
  Vector3 s = transform().lossyScale();
  return {std::fabs(base.x * s.x), std::fabs(base.y * s.y)};
}

void SpriteRenderer::DrawWorld(RenderContext& ctx, const Camera& camera) {
  if (!sprite_ || !isActiveAndEnabled()) return;
  const RenderContext::AmbientScope ambient(ctx, ambient_);
  bool sliced = draw_mode_ == SpriteDrawMode::Sliced;
  Vector2 base = sliced ? size() : sprite_->worldSize();
  ScreenQuad q;
  // A still sprite seen by a still camera lands where it did: the quad is kept until the
  // object's world pose, the view or the drawn size changes.
  if (const std::uint64_t view = ctx.viewStamp(); view != 0) {
    const std::uint64_t world = transform().worldStamp();
    // placed_.view starts at 0 and a zero stamp never gets here, so the first draw always computes
    // the quad.
    if (placed_.view != view || placed_.world != world || !(placed_.base == base)) {
      placed_.quad = WorldQuad(transform(), base, camera, ctx.letterbox());
      placed_.world = world;
      placed_.view = view;
      placed_.base = base;
    }
    q = placed_.quad;
  } else {
    q = WorldQuad(transform(), base, camera, ctx.letterbox());
  }
  // Flips are applied to the copy, never to placed_.quad, which would otherwise toggle on every
  // reuse. A negative scale and a set flip cancel out.
  q.flip_x = q.flip_x != flip_x_;
  q.flip_y = q.flip_y != flip_y_;
  if (sliced) {
    Vector3 s = transform().lossyScale();
    // The smaller axis scale keeps borders undistorted: 100 camera and 50 sprite pixels per unit
    // at scale (2, -3) give 4.
    float border_scale = camera.pixelsPerUnit() / sprite_->pixelsPerUnit() *
                         std::min(std::fabs(s.x), std::fabs(s.y));
    ctx.SlicedSprite(*sprite_, q, border_scale, color_, ctx.slot(slot_));
  } else {
    ctx.Sprite(*sprite_, q, color_, ctx.slot(slot_));
  }
}

}  // namespace engine
