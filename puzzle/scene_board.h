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
  int GrowthTargetCount() const { return static_cast<int>(gc.clearGrowthBubbleList.size()); }
  BoardSlot GrowthTargetSlot(int i) const {
    const Bubble* t = gc.clearGrowthBubbleList[static_cast<size_t>(i)].get();
    return t != nullptr ? BoardSlot{t->PositionX, t->PositionY} : BoardSlot{-1, -1};
  }
  int GrowthMarkCount() const { return static_cast<int>(gc.clearGrowthNextBubbleList.size()); }
  bool GrowthMarkAt(int i, BoardSlot& at) const {
    const Bubble* m = gc.clearGrowthNextBubbleList[static_cast<size_t>(i)].get();
    if (m == nullptr) return false;
    at = {m->PositionX, m->PositionY};
    return true;
  }
  int GrowthMarkTarget(int i) const {
    const Bubble* m = gc.clearGrowthNextBubbleList[static_cast<size_t>(i)].get();
    const Bubble* t = m != nullptr ? m->originalGrowth.get() : nullptr;
    return t != nullptr ? t->clearGrowthIndex : -1;
  }
  void ClearGrowthMark(int i) const { gc.ClearGrowthMark(i); }
  void AddGrowthMark(Bubble& b, int, int, int target) const { gc.AddGrowthMark(b, target); }
  void MakeHidden(int x, int y, int colour) const { gc.MakeHiddenCell(x, y, colour); }
  bool TargetBelowMark(int x, int y) const { return gc.GrowthTargetBelowMark(x, y); }
  bool ObjectShown(int x, int y) const {
    const Bubble* b = gc.CellAt(x, y);
    return b != nullptr && b->gameObject().activeSelf();
  }
};
