#include "puzzle/aim_path.h"

#include <cmath>

float AimPath::MirrorX(float u) {
  if (u > ReflectPositionX) return ReflectPositionX - (u - ReflectPositionX);
  if (u < -ReflectPositionX) return -ReflectPositionX - (u + ReflectPositionX);
  return u;
}

float AimPath::MirrorY(float v) {
  if (v > ReflectPositionY) return ReflectPositionY - (v - ReflectPositionY);
  if (v < -ReflectPositionY) return -ReflectPositionY - (v + ReflectPositionY);
  return v;
}

engine::Vector2 AimPath::CrossX(engine::Vector2 from, engine::Vector2 through, float x) {
  const float dx = through.x - from.x;
  if (std::fabs(dx) < 1e-6f) return through;
  const float t = (x - from.x) / dx;
  return {x, from.y + (through.y - from.y) * t};
}

engine::Vector2 AimPath::CrossY(engine::Vector2 from, engine::Vector2 through, float y) {
  const float dy = through.y - from.y;
  if (std::fabs(dy) < 1e-6f) return through;
  const float t = (y - from.y) / dy;
  return {from.x + (through.x - from.x) * t, y};
}

int AimPath::SideRuleColumn(bool right, int xT, int yT, int mapSizeX) {
  const bool odd = yT % 2 != 0;
  if (right) {
    if (odd) return xT + 1;
    return xT >= mapSizeX - 1 ? xT - 1 : xT;
  }
  if (odd) return xT;
  return xT - 1 < 0 ? 0 : xT - 1;
}

std::optional<BoardSlot> AimPath::NearestEmpty(const std::vector<std::vector<SlotView>>& grid,
                                               engine::Vector2 point) {
  float best = 100.0f;
  std::optional<BoardSlot> found;
  for (size_t y = 0; y < grid.size(); ++y) {
    const auto& row = grid[y];
    for (size_t x = 0; x < row.size(); ++x) {
      if (!row[x].empty) continue;
      const float d = engine::Vector2::Distance(row[x].centre, point);
      if (d < best) {
        best = d;
        found = BoardSlot{static_cast<int>(x), static_cast<int>(y)};
      }
    }
  }
  return found;
}

int AimPath::ReflectShot(engine::Vector3& position, engine::Vector3& velocity, bool rotating) {
  int met = 0;
  if (position.x > ReflectPositionX || position.x < -ReflectPositionX) {
    position.x = position.x > 0 ? ReflectPositionX : -ReflectPositionX;
    velocity.x = -velocity.x;
    ++met;
  }
  if (rotating && (position.y > ReflectPositionY || position.y < -ReflectPositionY)) {
    position.y = position.y > 0 ? ReflectPositionY : -ReflectPositionY;
    velocity.y = -velocity.y;
    ++met;
  }
  return met;
}

engine::Vector3 AimPath::StepClamp(engine::Vector3 position, engine::Vector3 oldVec) {
  const engine::Vector3 step = position - oldVec;
  if (step.magnitude() > 0.34f && position.x > -ReflectPositionX && position.x < ReflectPositionX) {
    return position - step * 0.42f;
  }
  return position;
}
