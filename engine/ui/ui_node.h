#pragma once
// One UI object as a canvas walk sees it: how its local space maps to the screen, its
// rectangle, and what it inherits from groups and masks above it.

#include <cmath>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine {

class GameObject;

// Local UI units to output pixels (top-left origin): a local point (x, y) lands at
// origin + (x * sx, -y * sy), then turned by `angle` (degrees clockwise) about origin.
struct UiFrame {
  Vector2 origin;
  float sx = 1, sy = 1;
  float angle = 0;

  Vector2 ToScreen(Vector2 local) const;
  // Output pixels to local units (inverse of ToScreen); false when the frame is degenerate.
  bool ToLocal(Vector2 screen_top_left, Vector2& local) const;
  // A local rectangle laid out on screen before the turn; turn it about `origin`.
  FRectPx Unrotated(const Rect& local) const;
  Vector2 RotationCenter(const FRectPx& dst) const { return {origin.x - dst.x, origin.y - dst.y}; }
  // The child frame for a child whose pivot is at `local_position`, turned by `ccw_degrees`
  // and scaled.
  UiFrame Child(Vector2 local_position, float ccw_degrees, Vector2 scale) const;
  // The axis-aligned screen box of a local rectangle.
  IRectPx Bounds(const Rect& local) const;
};

struct UiNode {
  GameObject* object = nullptr;
  UiFrame frame;
  Rect rect;                 // local rectangle (origin at the pivot)
  float alpha = 1;           // product of the canvas groups above
  bool interactable = true;  // no group above forbids interaction
  bool blocksRaycasts = true;
  bool clipped = false;      // a mask above clips it to `clip`
  IRectPx clip;
};

}  // namespace engine
