#pragma once
// Places the active children in a grid of equal cells inside the padded rectangle.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/text_anchor.h"

namespace engine {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class GridLayoutGroup final : public Behaviour {
 public:
  ENGINE_CLONEABLE(GridLayoutGroup)
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  RectOffset padding;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  // Positions the children for the rectangle `rect` (the object's own, origin at its pivot).
  void Layout(const Rect& rect);
  // Columns and rows used for n children in `rect`.
  void GridSize(const Rect& rect, int n, int& columns, int& rows) const;
};

}  // namespace engine
