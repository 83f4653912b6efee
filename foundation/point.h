#pragma once
// An integer point of the maker's library.

#include <any>
#include <string>

#include "engine/core/math.h"

namespace Ovrix {

struct Point {
  // Shared scratch value that One and Zero overwrite.
  static Point temporary;

  int x = 0;
  int y = 0;

  Point() = default;
  Point(int x_, int y_) : x(x_), y(y_) {}

  static Point One();
  static Point Zero();

  Point Clone() const { return *this; }
  void Set(const Point& p) { x = p.x; y = p.y; }
  void Set(int x_, int y_) { x = x_; y = y_; }
  // Truncated toward zero; values beyond the int range are clamped to it.
  void Set(float x_, float y_);
  void Set(engine::Vector2 v) { Set(v.x, v.y); }

  std::string ToString() const;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
  // False for anything that is not a point (an empty value included).
  bool Equals(const std::any& value) const;
  // (x + y) XOR (x - y), on 32-bit wrap-around arithmetic.
  int GetHashCode() const;
};

}  // namespace Ovrix
