#pragma once
// The turn's board rules as plain code: the same-colour flood from a landed cell, the blast
// that takes a cell whatever its colour, and the anchor flood that decides what falls.
//
// The rules are written once, over any board that can hand out its cells by slot, so the
// play scene runs them straight on its Bubble components and the tests and benchmarks run
// them on MatchBoard below, with no scene at all. A board type provides
//   Cell* At(int x, int y)   the cell of slot (x, y), or null off the board
//   int Rows()               the number of rows
//   int MapSizeX()           the width of the even rows (odd rows hold one fewer)
// and its cells carry the per-turn marks under the names Bubble uses.

#include <array>
#include <string_view>
#include <vector>

#include "puzzle/board_grid.h"
#include "puzzle/bubble.h"

namespace BoardMatch {

using BT = Bubble::BubbleType;

inline int Kind(BT t) { return static_cast<int>(t); }

// Whether neighbour n counts as the colour of origin o: plain colours by kind, cells that
// carry a colour by what they carry. Hidden-colour cells never pass as their colour.
template <class Cell>
bool SameColour(const Cell& o, const Cell& n) {
  const int ok = Kind(o.bubbleType);
  const int nk = Kind(n.bubbleType);
  if (ok >= 1 && ok < 7 && ok == nk) return true;
  if (o.bubbleType == BT::Invisible || n.bubbleType == BT::Invisible) return false;
  if (ok == n.colorSubType || o.colorSubType == nk) return true;
  return o.colorSubType != 0 && o.colorSubType == n.colorSubType;
}

// Whether neighbour (x, y) of origin (xO, yO) joins the group; on true it is marked,
// counted in sameCount and handed to `queue` for its erase record.
template <class Board, class Queue>
bool DeleteRangeCheck(Board& board, int xO, int yO, int x, int y, int xMaxS, bool almighty, int& sameCount,
                      Queue&& queue) {
  if (!BoardGrid::RangeOnlyCheck(x, y, xMaxS, board.Rows())) return false;
  auto* n = board.At(x, y);
  auto* o = board.At(xO, yO);
  if (n == nullptr || o == nullptr || n->noneFlg || n->deleteCheckFlg) return false;
  if (!(SameColour(*o, *n) || almighty) || !n->BreakCheck()) return false;
  ++sameCount;
  n->deleteCheckFlg = true;
  queue(*n, x, y);
  return true;
}

// The same-colour flood from (x, y), depth first in the fixed neighour order. Only the
// landed cell floods with `almighty`; everything it reaches floods by colour.
template <class Board, class Queue>
void DeleteBubbleCheck(Board& board, int x, int y, bool almighty, int& sameCount, Queue&& queue) {
  auto* c = board.At(x, y);
  if (c == nullptr) return;
  if (!c->deleteCheckFlg) queue(*c, x, y);
  c->deleteCheckFlg = true;
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(x, y)) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), s.y);
    if (DeleteRangeCheck(board, x, y, s.x, s.y, width, almighty, sameCount, queue)) {
      DeleteBubbleCheck(board, s.x, s.y, false, sameCount, queue);
    }
  }
}

// A blast taking (x, y): both marks set, its record queued, and then `bomb` lets a bomb
// cell go off in turn. False when the slot is off the board, empty, already taken by a
// blast or not breakable by one.
template <class Board, class Queue, class Bomb>
bool DeleteRangeCheck2(Board& board, int x, int y, int xMaxS, Queue&& queue, Bomb&& bomb) {
  if (!BoardGrid::RangeOnlyCheck(x, y, xMaxS, board.Rows())) return false;
  auto* c = board.At(x, y);
  if (c == nullptr || c->noneFlg) return false;
  if (c->deleteCheckFlg && c->gimmickDeleteCheckFlg) return false;
  if (!c->BreakCheckBreakRound()) return false;
  c->deleteCheckFlg = true;
  c->gimmickDeleteCheckFlg = true;
  queue(*c, x, y);
  bomb(*c, x, y);
  return true;
}

// Whether the anchor flood may enter (x, y); on true its fall mark is cleared.
template <class Board>
bool NewDropRangeCheck(Board& board, int x, int y, int xMaxS, bool hitBreakDrop, int gx, int gy) {
  if (!BoardGrid::RangeOnlyCheck(x, y, xMaxS, board.Rows())) return false;
  auto* c = board.At(x, y);
  if (c == nullptr || c->noneFlg || c->dropCheckFlg) return false;
  if (hitBreakDrop && x == gx && y == gy) return false;
  c->dropFlg = false;
  return true;
}

// The anchor flood from (x, y): everything reached stays. Written with an explicit stack
// (same visiting order as the recursive form) because a board of long hanging chains would
// otherwise recurse once per cell.
template <class Board>
void NewDropBubbleCheck(Board& board, int x, int y, bool hitBreakDrop, int gx, int gy) {
  auto* seed = board.At(x, y);
  if (seed == nullptr) return;
  seed->dropCheckFlg = true;
  struct Frame {
    int x, y, next;
  };
  std::vector<Frame> stack{{x, y, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == 6) {
      stack.pop_back();
      continue;
    }
    const BoardSlot s = BoardGrid::NeighbourCandidates(f.x, f.y)[static_cast<size_t>(f.next++)];
    const int width = BoardGrid::RowWidth(board.MapSizeX(), s.y);
    if (NewDropRangeCheck(board, s.x, s.y, width, hitBreakDrop, gx, gy)) {
      board.At(s.x, s.y)->dropCheckFlg = true;
      stack.push_back({s.x, s.y, 0});
    }
  }
}

// Marks what falls (steps up to the fall itself): rows below the top are marked to fall,
// then the floods from the top row and from the floating cells clear the marks of all they
// reach. Under `hitBreakDrop` the landed cell (gx, gy) is no seed, blocks the floods and
// falls itself.
template <class Board>
void DropMark(Board& board, bool hitBreakDrop, int gx, int gy) {
  const int rows = board.Rows();
  for (int y = 1; y < rows; ++y) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      auto* c = board.At(x, y);
      if (c == nullptr || c->noneFlg) continue;
      c->dropCheckFlg = false;
      c->dropFlg = true;
    }
  }
  auto skip = [&](int x, int y) { return hitBreakDrop && x == gx && y == gy; };
  if (rows > 0) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), 0);
    for (int x = 0; x < width; ++x) {
      auto* c = board.At(x, 0);
      if (c == nullptr || c->noneFlg || skip(x, 0)) continue;
      NewDropBubbleCheck(board, x, 0, hitBreakDrop, gx, gy);
    }
  }
  for (int y = 0; y < rows; ++y) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      auto* c = board.At(x, y);
      if (c == nullptr || c->noneFlg || !c->levitation || skip(x, y)) continue;
      NewDropBubbleCheck(board, x, y, hitBreakDrop, gx, gy);
    }
  }
  if (hitBreakDrop) {
    if (auto* g = board.At(gx, gy); g != nullptr && !g->noneFlg) g->dropFlg = true;
  }
}

// Calls fall(cell, x, y) for every cell marked to fall, in reading order. The floating
// cells never fall. The callback empties the slot.
template <class Board, class Fall>
void ForEachFalling(Board& board, Fall&& fall) {
  const int rows = board.Rows();
  for (int y = 0; y < rows; ++y) {
    const int width = BoardGrid::RowWidth(board.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      auto* c = board.At(x, y);
      if (c == nullptr || c->noneFlg || !c->dropFlg || c->levitation) continue;
      fall(*c, x, y);
    }
  }
}

// Stars earned by a cleared play's score.
inline int Stars(int score, int star2, int star3) {
  if (score >= star3) return 3;
  if (score >= star2) return 2;
  return 1;
}

}  // namespace BoardMatch

// A board cell with only what the turn's rules read and write, for running the rules
// without a scene.
struct MatchCell {
  Bubble::BubbleType bubbleType = Bubble::BubbleType::None;
  int colorSubType = 0;
  int hitPoint = 0;
  int clearDropType = 0;
  bool noneFlg = true;
  bool levitation = false;
  bool clearDropSub = false;
  bool clearGrowthSub = false;
  bool invisible = false;
  bool deleteCheckFlg = false;
  bool gimmickDeleteCheckFlg = false;
  bool dropCheckFlg = false;
  bool dropFlg = false;
  bool invisibleDeleted = false;
  bool hitPointCheck = false;
  bool infectionCheck = false;
  bool needleEraseFlg = false;
  int clearGrowthIndex = 0;
  bool nextGrowthFlg = false;

  bool BreakCheck() const;
  bool BreakCheckBreakRound() const;
};

// What one plain-code turn did (see MatchBoard::Resolve).
struct TurnOutcome {
  int sameCount = 0;
  int erased = 0;
  int dropped = 0;
  int score = 0;
  int colourTargets = 0;
  int dropTargets = 0;
  int rotateTargets = 0;
  int growthTargets = 0;
  // Slots in the order they were taken or fell.
  std::vector<BoardSlot> erasedSlots;
  std::vector<BoardSlot> droppedSlots;
};

enum class GimmickEvent : int;

// A board of MatchCells made from a map string.
class MatchBoard final {
 public:
  MatchBoard() = default;
  // The board of a map, as the play scene builds it (see BoardGrid::Decode).
  static MatchBoard FromMap(std::string_view map, int stageType = 0);

  MatchCell* At(int x, int y);
  const MatchCell* At(int x, int y) const;
  int Rows() const { return static_cast<int>(rows.size()); }
  int MapSizeX() const { return mapSizeX; }

  // Places a cell of `kind` in the empty slot (x, y) (a new row below the board when y is
  // the row count) and resolves the turn as the play does: the flood from it and the
  // gimmicks next to it, erasure of a group of three or more (or of an almighty ball's
  // take), infection groups, what the gimmicks took, the fall, the turn-end gimmicks, the
  // reveal next to the landing and the freed rotating centre, with 100 points for each cell
  // erased or fallen. `blasts`: slots a blast takes after the flood, as a bomb next to the
  // landing would. `hitBreakDrop`: the landed cell must fall.
  TurnOutcome Resolve(int x, int y, Bubble::BubbleType kind, bool almighty = false,
                      const std::vector<BoardSlot>& blasts = {}, bool hitBreakDrop = false);
  // Clears every per-turn mark, as the end of a turn does.
  void ResetMarks();
  // Number of non-empty cells.
  int Occupied() const;

  // What the gimmick rules ask of a board (see puzzle/board_gimmicks.h).
  void Queue(MatchCell&, int x, int y) { queued.push_back({x, y}); }
  void Show(GimmickEvent e, MatchCell&, int, int) { events.push_back(e); }
  // The scripted draws in turn, then 0.
  int Draw(int n);
  void TurnRing(const std::array<BoardSlot, 6>& ring, bool right);
  int GrowthTargetCount() const { return static_cast<int>(growthTargets.size()); }
  BoardSlot GrowthTargetSlot(int i) const { return growthTargets[static_cast<size_t>(i)]; }
  int GrowthMarkCount() const { return static_cast<int>(growthMarks.size()); }
  bool GrowthMarkAt(int i, BoardSlot& at) const;
  int GrowthMarkTarget(int i) const { return growthMarks[static_cast<size_t>(i)].target; }
  void ClearGrowthMark(int i) { growthMarks[static_cast<size_t>(i)].live = false; }
  void AddGrowthMark(MatchCell&, int x, int y, int target) { growthMarks.push_back({{x, y}, target, true}); }
  void MakeHidden(int x, int y, int colour);
  // Every target counts as low enough unless listed in targetsAboveMark.
  bool TargetBelowMark(int x, int y) const;
  // A cell object is hidden once its slot is empty and it was not taken this turn (it fell,
  // or the slot was empty before); an erased cell stays shown until its pop.
  bool ObjectShown(int x, int y) const;

  int mapSizeX = 11;
  std::vector<std::vector<MatchCell>> rows;
  // Random draws the gimmicks take, in order.
  std::vector<int> draws;
  size_t drawn = 0;
  // Slots whose erase records were queued, and what the gimmicks showed, in order.
  std::vector<BoardSlot> queued;
  std::vector<GimmickEvent> events;
  // The growth targets by index, the growth's marks, and the targets still too high on the
  // screen to grow.
  std::vector<BoardSlot> growthTargets;
  struct GrowthMark {
    BoardSlot at;
    int target = 0;
    bool live = true;
  };
  std::vector<GrowthMark> growthMarks;
  std::vector<BoardSlot> targetsAboveMark;
};
