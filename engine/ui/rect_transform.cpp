#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

RectTransform* RectTransform::Of(GameObject& go) {
  if (auto* rt = go.GetComponent<RectTransform>()) return rt;
  return go.AddComponent<RectTransform>();
}

Rect RectTransform::ComputeRect(Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 size_delta,
                                const Rect& parent) {
  float w = parent.width * (amax.x - amin.x) + size_delta.x;
  float h = parent.height * (amax.y - amin.y) + size_delta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::AnchorReference(Vector2 amin, Vector2 amax, Vector2 pivot,
                                       const Rect& parent) {
  return {parent.x + parent.width * (amin.x + (amax.x - amin.x) * pivot.x),
          parent.y + parent.height * (amin.y + (amax.y - amin.y) * pivot.y)};
}

Rect RectTransform::RectOf(const GameObject& go, const Rect& parent) {
  return RectOf(go.GetComponent<RectTransform>(), parent);
}

Rect RectTransform::RectOf(const RectTransform* rt, const Rect& parent) {
  if (rt != nullptr) return ComputeRect(rt->anchor_min_, rt->anchor_max_, rt->pivot_, rt->size_delta_, parent);
  return ComputeRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, parent);
}

Rect RectTransform::parentRect() const {
  const GameObject& go = gameObject();
  if (go.GetComponent<Canvas>() != nullptr) {
    // A canvas is the root of its layout: its parent rectangle is its own full area.
    return go.GetComponent<Canvas>()->referenceRect();
  }
  Transform* p = transform().parent();
  if (p == nullptr) return Canvas::DefaultReferenceRect();
  if (const Canvas* c = p->gameObject().GetComponent<Canvas>()) return c->referenceRect();
  if (const auto* prt = p->gameObject().GetComponent<RectTransform>()) return prt->rect();
  Transform* pp = p->parent();
  Rect grand = Canvas::DefaultReferenceRect();
  if (pp != nullptr) {
    if (const Canvas* c = pp->gameObject().GetComponent<Canvas>()) {
      grand = c->referenceRect();
    } else if (const auto* gprt = pp->gameObject().GetComponent<RectTransform>()) {
      grand = gprt->rect();
    }
  }
  return RectOf(p->gameObject(), grand);
}

Rect RectTransform::rect() const {
  if (const Canvas* c = gameObject().GetComponent<Canvas>()) return c->referenceRect();
  return ComputeRect(anchor_min_, anchor_max_, pivot_, size_delta_, parentRect());
}

Vector2 RectTransform::anchoredPosition() const {
  Vector3 lp = transform().localPosition();
  Vector2 ref = AnchorReference(anchor_min_, anchor_max_, pivot_, parentRect());
  return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::anchoredPosition(Vector2 v) {
  Vector2 ref = AnchorReference(anchor_min_, anchor_max_, pivot_, parentRect());
  Vector3 lp = transform().localPosition();
  transform().localPosition({ref.x + v.x, ref.y + v.y, lp.z});
}

void RectTransform::Set(Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 size_delta,
                        Vector2 anchored) {
  anchor_min_ = amin;
  anchor_max_ = amax;
  pivot_ = pivot;
  size_delta_ = size_delta;
  anchoredPosition(anchored);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchor_min_ = {0, 0};
  anchor_max_ = {1, 1};
  size_delta_ = {-(left + right), -(bottom + top)};
  // The pivot keeps its place in the inset rectangle.
  anchoredPosition({left * (1 - pivot_.x) - right * pivot_.x, bottom * (1 - pivot_.y) - top * pivot_.y});
}

}  // namespace engine
