#pragma once
// Plain geometry of the aim and the flight: mirroring at the walls, where a line meets a
// wall, the two cells below a struck cell, the nearest empty slot, the wall bounce of a
// flying shot and the per-frame step clamp. Nothing here needs a scene, so the rules can be
// tested and measured on their own.

#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "puzzle/board_grid.h"

class AimPath final {
 public:
  AimPath() = delete;

  // Side walls of both boards; the rotating board also has a top and a bottom wall.
  static constexpr float ReflectPositionX = 2.75f;
  static constexpr float ReflectPositionY = 4.4f;
  // A laser segment ends a little beyond the wall it meets, so the beam looks like it
  // touches the wall's face, and the next one starts just inside it.
  static constexpr float ContactX = 2.85f;
  static constexpr float RestartX = 2.8f;
  static constexpr float ContactY = 4.5f;
  // A top contact whose start already lies at the wall restarts a little below it.
  static constexpr float TopRestartY = 4.3f;

  // A dot beyond a wall is put at its mirror image inside it (at most once).
  static float MirrorX(float u);
  static float MirrorY(float v);

  // Where the line through `from` and `through` meets x = `x` (or y = `y`). A line
  // parallel to the wanted one gives `through` unchanged.
  static engine::Vector2 CrossX(engine::Vector2 from, engine::Vector2 through, float x);
  static engine::Vector2 CrossY(engine::Vector2 from, engine::Vector2 through, float y);

  // The column, in row yT + 1, of the cell below struck cell (xT, yT) on the side the
  // hit lies (`right`: the hit point is right of the cell's centre).
  static int SideRuleColumn(bool right, int xT, int yT, int mapSizeX);

  // One slot as the nearest-slot search sees it.
  struct SlotView {
    engine::Vector2 centre;
    bool empty = false;
  };
  // The empty slot whose centre is nearest to `point`, rows from 0 down and columns from
  // the left; only a strictly nearer slot replaces the choice, so ties go to the earlier
  // slot. None when the board holds no empty slot within 100.
  static std::optional<BoardSlot> NearestEmpty(const std::vector<std::vector<SlotView>>& grid,
                                               engine::Vector2 point);

  // A press that starts at or below 0.1 above the shooter aims by pulling back.
  static bool PullBack(float downY, float shooterY) { return !(downY > shooterY + 0.1f); }
  // The shot is armed once the finger is more than 0.3 beyond the shooter: above it when
  // aiming forward, below it when pulling back.
  static bool Armed(bool pullBack, float mouseY, float shooterY) {
    return pullBack ? shooterY > mouseY + 0.3f : shooterY < mouseY - 0.3f;
  }

  // Mirrors a flying shot that has passed a wall: back exactly onto the wall, the speed
  // across it reversed. The rotating board also mirrors at y = +-4.4. Returns how many
  // walls were met (0, 1 or 2).
  static int ReflectShot(engine::Vector3& position, engine::Vector3& velocity, bool rotating);

  // A shot that moved more than 0.34 in one frame between the side walls is moved back by
  // 0.42 of that step, so a long frame does not carry it deep into the cells.
  static engine::Vector3 StepClamp(engine::Vector3 position, engine::Vector3 oldVec);
};
