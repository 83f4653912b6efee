#pragma once
// Layout of a UI object inside its parent's rectangle, kept beside the object's Transform.
// The Transform's local position is where the pivot sits in the parent's space (origin at
// the parent's pivot), so tweens and code that move local positions move UI too;
// anchoredPosition is the same point measured from the anchors.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform final : public Component {
 public:
  ENGINE_CLONEABLE(RectTransform)

  // The RectTransform of `go`, added when it has none.
  static RectTransform* Of(GameObject& go);

  Vector2 anchorMin() const { return anchor_min_; }
  void anchorMin(Vector2 v) { anchor_min_ = v; }
  Vector2 anchorMax() const { return anchor_max_; }
  void anchorMax(Vector2 v) { anchor_max_ = v; }
  Vector2 pivot() const { return pivot_; }
  void pivot(Vector2 v) { pivot_ = v; }
  Vector2 sizeDelta() const { return size_delta_; }
  void sizeDelta(Vector2 v) { size_delta_ = v; }
  Vector2 anchoredPosition() const;
  void anchoredPosition(Vector2 v);
  // Sets the anchors, pivot, size and position in one go (the common layout forms).
  void Set(Vector2 anchor_min, Vector2 anchor_max, Vector2 pivot, Vector2 size_delta,
           Vector2 anchored_position);
  // Fills the parent with insets (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The rectangle in the object's own space (origin at the pivot).
  Rect rect() const;
  Vector2 size() const { Rect r = rect(); return {r.width, r.height}; }
  // The parent's rectangle (the canvas's reference rectangle at the root).
  Rect parentRect() const;

  // The rectangle for these layout values inside `parent`.
  static Rect ComputeRect(Vector2 anchor_min, Vector2 anchor_max, Vector2 pivot,
                          Vector2 size_delta, const Rect& parent);
  // Where anchoredPosition (0, 0) lies in the parent's space.
  static Vector2 AnchorReference(Vector2 anchor_min, Vector2 anchor_max, Vector2 pivot,
                                 const Rect& parent);
  // The rectangle of any object of a canvas: with the defaults when it has no RectTransform.
  static Rect RectOf(const GameObject& go, const Rect& parent);
  // The same for an object whose rectangle component is already at hand (null: none).
  static Rect RectOf(const RectTransform* rt, const Rect& parent);

 private:
  Vector2 anchor_min_{0.5f, 0.5f};
  Vector2 anchor_max_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 size_delta_{100, 100};
};

}  // namespace engine
