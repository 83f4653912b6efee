#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ScrollRect::ScrollRect(const ScrollRect& o)
    : Behaviour(o),
     
      IBeginDragHandler(),
      IDragHandler(),
      IEndDragHandler(),
      horizontal(o.horizontal),
      vertical(o.vertical),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      content_(o.content_),
      viewport_(o.viewport_) {}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return GetComponent<RectTransform>();
}

float ScrollRect::UnitsPerPixel() const {
  float s = Screen::letterbox().scale;
  return s > 0 ? 1.0f / s : 1.0f;
}

bool ScrollRect::Range(float& min_y, float& max_y) const {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  if (c == nullptr || v == nullptr) return false;
  // The content is expected to be a child of the viewport (the usual set-up).
  Rect vr = v->rect();
  Rect cr = c->rect();
  float y = c->transform().localPosition().y;
  float content_top = y + cr.y + cr.height, content_bottom = y + cr.y;
  float view_top = vr.y + vr.height, view_bottom = vr.y;
  // y ranges where the content's top is at or above the view's top and its bottom at or
  // below the view's bottom; a short content stays with its top at the top.
  float top_aligned = y + (view_top - content_top);
  float bottom_aligned = y + (view_bottom - content_bottom);
  min_y = top_aligned;
  max_y = std::max(top_aligned, bottom_aligned);
  return true;
}

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = content_.get();
  if (c == nullptr) return;
  Vector3 p = c->transform().localPosition();
  if (horizontal) p.x += delta.x;
  if (vertical) p.y += delta.y;
  c->transform().localPosition(p);
  float lo = 0, hi = 0;
  if (vertical && Range(lo, hi)) {
    Vector3 q = c->transform().localPosition();
    float clamped = std::clamp(q.y, lo, hi);
    if (clamped != q.y) {
      q.y = clamped;
      c->transform().localPosition(q);
      velocity_.y = 0;
    }
  }
}

float ScrollRect::verticalNormalizedPosition() const {
  float lo = 0, hi = 0;
  RectTransform* c = content_.get();
  if (c == nullptr || !Range(lo, hi) || hi - lo < 1e-4f) return 1;
  // Scrolled fully down (content moved up the most) shows its bottom: 0.
  return 1.0f - (c->transform().localPosition().y - lo) / (hi - lo);
}

void ScrollRect::verticalNormalizedPosition(float v) {
  float lo = 0, hi = 0;
  RectTransform* c = content_.get();
  if (c == nullptr || !Range(lo, hi)) return;
  Vector3 p = c->transform().localPosition();
  p.y = lo + (1.0f - Clamp01(v)) * (hi - lo);
  c->transform().localPosition(p);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
  velocity_ = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_) return;
  Vector2 d = e.delta * UnitsPerPixel();
  MoveContent(d);
  float dt = Time::unscaledDeltaTime();
  if (dt > 0) {
    Vector2 v = d / dt;
    velocity_ = Vector2::Lerp(velocity_, v, 0.5f);
  }
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  if (dragging_ || !inertia) {
    if (!inertia) velocity_ = {};
    return;
  }
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0 || velocity_.magnitude() < 1.0f) {
    velocity_ = {};
    return;
  }
  velocity_ = velocity_ * std::pow(decelerationRate, dt);
  MoveContent(velocity_ * dt);
}

}  // namespace engine
