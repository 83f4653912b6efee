#pragma once
// The items' board rules as plain code: when an item's button is open, the penetration
// bomb's two-ring blast, and the colour change's first pick and the cells it recolours.
// Boards and cells are those of puzzle/board_match.h (the play's cells or MatchCells).

#include <functional>

#include "puzzle/board_grid.h"
#include "puzzle/board_match.h"

namespace BoardItems {

// An item's lock shows while the best cleared stage is below the stage before its unlock
// stage and the stage played is below the unlock stage itself.
inline bool ItemLocked(int bestStageNum, int stageNumber, int unlockStage) {
  return bestStageNum < unlockStage - 1 && stageNumber < unlockStage;
}

// The bomb's blast at the landing (x, y): each of its six neighbours, in the neighbour
// order, is taken by a blast and then each of that neighbour's own six; so every
// breakable cell within two steps goes, the landing included. `take` is the blast step
// (DeleteRangeCheck2 with the neighbour's row width); it skips what a blast may not take.
template <class Board, class Take>
void GreenSkill(const Board& board, int x, int y, Take&& take) {
  auto blastAround = [&](int cx, int cy) {
    for (const BoardSlot& s : BoardGrid::NeighbourCandidates(cx, cy)) {
      take(s.x, s.y, BoardGrid::RowWidth(board.MapSizeX(), s.y));
    }
  };
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(x, y)) {
    take(s.x, s.y, BoardGrid::RowWidth(board.MapSizeX(), s.y));
    blastAround(s.x, s.y);  // the second ring, from this neighbour
  }
}

// Whether the colour change may pick this cell against the loaded shot's colour: a plain
// colour other than the shot's, and no hidden part of a multi-cell target.
template <class Cell>
bool ColorChangePickable(const Cell& c, int shotColour) {
  if (c.noneFlg) return false;
  const int kind = BoardMatch::Kind(c.bubbleType);
  if (kind < 1 || kind > 6 || kind == shotColour) return false;
  return !(c.clearDropSub || c.clearGrowthSub);
}

// The first pick of an opening colour change: the rows from the bottom up, each left to
// right, until `offer` accepts a slot. False when nothing was accepted.
template <class Board>
bool FirstPick(const Board& board, const std::function<bool(int x, int y)>& offer) {
  for (int y = board.Rows() - 1; y >= 0; --y) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      if (offer(x, y)) return true;
    }
  }
  return false;
}

// Every non-empty cell of `kind` anywhere on the board, in reading order.
template <class Board, class Visit>
void ForEachOfKind(Board& board, Bubble::BubbleType kind, Visit&& visit) {
  for (int y = 0; y < board.Rows(); ++y) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      auto* c = board.At(x, y);
      if (c != nullptr && !c->noneFlg && c->bubbleType == kind) visit(*c, x, y);
    }
  }
}

}  // namespace BoardItems
