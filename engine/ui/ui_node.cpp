#include "engine/ui/ui_node.h"

#include <algorithm>

namespace engine {

namespace {
Vector2 Turn(Vector2 v, float clockwise_degrees) {
  if (clockwise_degrees == 0) return v;
  // Clockwise on a y-down screen is counter-clockwise in the usual maths frame.
  float a = clockwise_degrees * kDeg2Rad;
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Vector2 UiFrame::ToScreen(Vector2 l) const {
  return origin + Turn({l.x * sx, -l.y * sy}, angle);
}

bool UiFrame::ToLocal(Vector2 p, Vector2& local) const {
  if (std::fabs(sx) < 1e-6f || std::fabs(sy) < 1e-6f) return false;
  Vector2 d = Turn(p - origin, -angle);
  local = {d.x / sx, -d.y / sy};
  return true;
}

FRectPx UiFrame::Unrotated(const Rect& r) const {
  float x0 = origin.x + r.x * sx, x1 = origin.x + (r.x + r.width) * sx;
  float y0 = origin.y - (r.y + r.height) * sy, y1 = origin.y - r.y * sy;
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

UiFrame UiFrame::Child(Vector2 p, float ccw, Vector2 scale) const {
  UiFrame f;
  f.origin = ToScreen(p);
  f.sx = sx * scale.x;
  f.sy = sy * scale.y;
  f.angle = angle - ccw;
  if (std::fabs(f.angle) < 1e-4f) f.angle = 0;
  return f;
}

IRectPx UiFrame::Bounds(const Rect& r) const {
  Vector2 c[4] = {ToScreen({r.x, r.y}), ToScreen({r.x + r.width, r.y}),
                  ToScreen({r.x, r.y + r.height}), ToScreen({r.x + r.width, r.y + r.height})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector2& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
  return {ix0, iy0, static_cast<int>(std::lround(x1)) - ix0, static_cast<int>(std::lround(y1)) - iy0};
}

}  // namespace engine
