#pragma once
// Where a block of text sits in its box (also its horizontal alignment).

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// 0 left, 1 centre, 2 right.
inline int HorizontalOf(TextAnchor a) { return static_cast<int>(a) % 3; }
// 0 upper, 1 middle, 2 lower.
inline int VerticalOf(TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace engine
