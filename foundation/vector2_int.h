#pragma once
// The game's integer pair (grid sizes, landing cells, block positions). Callers compare
// pairs by their fields; the named pairs are new values every time.

class Vector2Int {
 public:
  Vector2Int() = default;
  Vector2Int(int x_, int y_) : x(x_), y(y_) {}

  static Vector2Int zero() { return {0, 0}; }
  static Vector2Int one() { return {1, 1}; }
  static Vector2Int minusone() { return {-1, -1}; }

  int x = 0;
  int y = 0;
};
