#pragma once
// One UI object as a canvas walk sees it: how its local space maps to the screen, its
// rectangle, and what it inherits from groups and masks above it.

#include <cmath>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

class CanvasGroup;
class GameObject;
class Graphic;
class GridLayoutGroup;
class Mask;
class Outline;
class RectTransform;
class Selectable;
class Shadow;

// The components of an object that a canvas walk asks for, found once and kept while the
// object's components stay the same (its components' version).
struct UiParts {
  std::uint64_t id = 0;    // the object's instance id
  std::uint64_t version = 0;
  std::uint64_t seen = 0;  // the walk that last used it
  // The object's local turn (degrees counter-clockwise, -180..180] as of its transform's
  // version; 0 when not yet worked out (the version is kept + 1).
  std::uint64_t turn_version = 0;
  float turn = 0;
  const Selectable* selectable = nullptr;
  const CanvasGroup* group = nullptr;
  Mask* mask = nullptr;
  GridLayoutGroup* grid = nullptr;
  const RectTransform* rect = nullptr;
  const Outline* outline = nullptr;
  const Shadow* shadow = nullptr;
  std::vector<Graphic*> graphics;
};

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
  const UiParts* parts = nullptr;  // the object's walk components (valid during the walk)
};

}  // namespace engine
