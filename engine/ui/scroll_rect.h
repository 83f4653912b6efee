#pragma once
// Scrolls its content by dragging, vertically by default, held inside the viewport, with a
// little inertia after the finger lifts. Pair it with a Mask on the viewport.

#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {


class ScrollRect final : public Behaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
 public:
  ENGINE_CLONEABLE(ScrollRect)
  ScrollRect() = default;
  ScrollRect(const ScrollRect& o);

  RectTransform* content() const { return content_.get(); }
  void content(RectTransform* c) { content_ = c; }
  // The visible area; the object's own rectangle when unset.
  RectTransform* viewport() const;
  void viewport(RectTransform* v) { viewport_ = v; }
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity left after one second

  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  // 0 at the bottom of the content, 1 at its top.
  float verticalNormalizedPosition() const;
  void verticalNormalizedPosition(float v);

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;

 private:
  // Moves the content by `delta` UI units and holds it inside the viewport.
  void MoveContent(Vector2 delta);
  // Range of the content's y position that keeps it covering the viewport.
  bool Range(float& min_y, float& max_y) const;
  float UnitsPerPixel() const;
  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  Vector2 velocity_;
  bool dragging_ = false;
};

}  // namespace engine
