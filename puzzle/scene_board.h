#pragma once
// The play scene's board as the gimmick rules see it (puzzle/board_gimmicks.h): its cells,
// the erase records they queue, and what the player sees of each change, handed back to the
// controller.

#include <array>

#include "engine/core/random.h"
#include "puzzle/board_gimmicks.h"
#include "puzzle/game_controller.h"

struct SceneBoard {
  GameController& gc;

  Bubble* At(int x, int y) const { return gc.CellAt(x, y); }
  int Rows() const { return static_cast<int>(gc.bubbleList.size()); }
  int MapSizeX() const { return gc.mapSizeX; }
  void Queue(Bubble& b, int x, int y) const { gc.QueueErase(b, x, y); }
  void Show(GimmickEvent e, Bubble& b, int x, int y) const { gc.GimmickShow(e, b, x, y); }
  int Draw(int n) const { return n <= 0 ? 0 : engine::Random::Range(0, n); }
  void TurnRing(const std::array<BoardSlot, 6>& ring, bool right) const { gc.TurnRing(ring, right); }
  void ClearGrowthDelete(int x, int y) const { gc.ClearGrowthDelete(x, y); }
};
