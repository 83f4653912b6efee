/*
 * Maps points between screen, viewport and world for an orthographic camera, and keeps enabled
 * cameras registered with the current RenderSystem. The conversions all rest on pixelRect and
 * pixelsPerUnit, worked out anew on each call, so they follow changes of the letterbox or
 * viewport.
 */
#include "engine/render/camera.h"
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

namespace engine {

// registered_ is not copied: the render system knows the original, not the copy, which registers
// through its own OnEnable.
Camera::Camera(const Camera& o)
    : Behaviour(o),
      orthographic_size_(o.orthographic_size_),
      rect_(o.rect_),
      background_(o.background_),
      depth_(o.depth_),
      clear_flags_(o.clear_flags_),
      culling_mask_(o.culling_mask_) {}

Camera::~Camera() {
  if (registered_) {
    // The render system may already be gone at this point, hence the null check.
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  }
}

void Camera::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registered_ = true;
  }
}

void Camera::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  registered_ = false;
}

// The first active camera with the tag wins; otherwise the first active one, or null if there is
// none.
Camera* Camera::main() {
  RenderSystem* rs = RenderSystem::Current();
  if (rs == nullptr) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : rs->cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (first == nullptr) first = c;
  }
  return first;
}

Rect Camera::pixelRect() const {
  Rect area = Screen::letterbox().screenArea();
  Rect r = rect_;
  // Clamp the viewport to the game area.
  float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
  // Both edges are clamped, not the size: x -0.25 with width 1 gives 0 to 0.75, so the viewport is
  // cut and not shifted.
  float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
  return {area.x + x0 * area.width, area.y + y0 * area.height, (x1 - x0) * area.width,
          (y1 - y0) * area.height};
}

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.0f;
}

// orthographic_size_ is half the visible height: size 5 over 1000 pixels gives 100 pixels a unit.
float Camera::pixelsPerUnit() const {
  Rect p = pixelRect();
  return orthographic_size_ > 0 ? p.height / (2 * orthographic_size_) : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  Rect p = pixelRect();
  float k = pixelsPerUnit();
  // Measured from the viewport's centre: at 100 pixels a unit, 200 pixels right of it is 2 units.
  // z passes through unscaled as depth along the camera's own axis.
  Vector3 local{(s.x - (p.x + p.width / 2)) / k, (s.y - (p.y + p.height / 2)) / k, s.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
  Rect p = pixelRect();
  float k = pixelsPerUnit();
  // Undoes ScreenToWorldPoint in reverse order, removing the position before the rotation.
  Vector3 local = Quaternion::Inverse(transform().rotation()) * (w - transform().position());
  return {p.x + p.width / 2 + local.x * k, p.y + p.height / 2 + local.y * k, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  Rect p = pixelRect();
  return ScreenToWorldPoint({p.x + v.x * p.width, p.y + v.y * p.height, v.z});
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
  Rect p = pixelRect();
  Vector3 s = WorldToScreenPoint(w);
  return {p.width > 0 ? (s.x - p.x) / p.width : 0, p.height > 0 ? (s.y - p.y) / p.height : 0, s.z};
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
  // Depth 0 starts the ray in the camera's own plane, and every ray runs parallel to its forward
  // direction.
  return Ray(ScreenToWorldPoint({s.x, s.y, 0}), transform().forward());
}

}  // namespace engine
