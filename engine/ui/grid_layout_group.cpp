#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void GridLayoutGroup::GridSize(const Rect& rect, int n, int& cols, int& rows) const {
  cols = rows = 1;
  if (n <= 0) return;
  int count = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    cols = count;
    rows = (n + cols - 1) / cols;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
    cols = (n + rows - 1) / rows;
  } else {
    float w = rect.width - padding.left - padding.right;
    float h = rect.height - padding.top - padding.bottom;
    int fit_x = cellSize.x + spacing.x > 0
                    ? static_cast<int>(std::floor((w + spacing.x + 0.001f) / (cellSize.x + spacing.x)))
                    : n;
    int fit_y = cellSize.y + spacing.y > 0
                    ? static_cast<int>(std::floor((h + spacing.y + 0.001f) / (cellSize.y + spacing.y)))
                    : n;
    if (startAxis == Axis::Horizontal) {
      cols = std::max(1, fit_x);
      rows = (n + cols - 1) / cols;
    } else {
      rows = std::max(1, fit_y);
      cols = (n + rows - 1) / rows;
    }
  }
  // A grid with fewer children than cells along its main axis shrinks to them.
  if (startAxis == Axis::Horizontal) {
    cols = std::clamp(cols, 1, n);
  } else {
    rows = std::clamp(rows, 1, n);
  }
}

void GridLayoutGroup::Layout(const Rect& rect) {
  std::vector<Transform*> kids;
  for (Transform* c : transform().children()) {
    if (c != nullptr && c->gameObject().activeSelf()) kids.push_back(c);
  }
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  int cols = 1, rows = 1;
  GridSize(rect, n, cols, rows);
  float used_w = cols * cellSize.x + (cols - 1) * spacing.x;
  float used_h = rows * cellSize.y + (rows - 1) * spacing.y;
  float inner_w = rect.width - padding.left - padding.right;
  float inner_h = rect.height - padding.top - padding.bottom;
  float ax = HorizontalOf(childAlignment) * 0.5f, ay = VerticalOf(childAlignment) * 0.5f;
  float start_x = rect.x + padding.left + (inner_w - used_w) * ax;
  float start_y = rect.y + rect.height - padding.top - (inner_h - used_h) * ay;  // top edge
  bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int cx = startAxis == Axis::Horizontal ? i % cols : i / rows;
    int cy = startAxis == Axis::Horizontal ? i / cols : i % rows;
    if (right) cx = cols - 1 - cx;
    if (lower) cy = rows - 1 - cy;
    auto* rt = RectTransform::Of(kids[i]->gameObject());
    rt->anchorMin({0.5f, 0.5f});
    rt->anchorMax({0.5f, 0.5f});
    rt->sizeDelta(cellSize);
    Vector2 pv = rt->pivot();
    float left = start_x + cx * (cellSize.x + spacing.x);
    float top = start_y - cy * (cellSize.y + spacing.y);
    Vector3 lp = kids[i]->localPosition();
    Vector3 want{left + pv.x * cellSize.x, top - (1 - pv.y) * cellSize.y, lp.z};
    if (!(want == lp)) kids[i]->localPosition(want);
  }
}

}  // namespace engine
