#pragma once
// The gimmicks' board rules as plain code, written once over any board, as the matching is
// (puzzle/board_match.h): the play scene runs them on its cells, the tests and benchmarks
// on MatchBoard. Besides At, Rows and MapSizeX a board provides
//   void Queue(Cell&, int x, int y)               queue the cell's erase record
//   void Show(GimmickEvent, Cell&, int x, int y)  what the player sees of a change (looks,
//                                                 effects, sounds, the scroll delay)
//   int Draw(int n)                               a uniform draw from 0 to n - 1
//   void TurnRing(const std::array<BoardSlot, 6>&, bool right)
//                                                 moves the cells of the six slots one
//                                                 place on (right: slot i to slot i + 1)
// and for the growth targets
//   int GrowthTargetCount()                       the targets, by index
//   BoardSlot GrowthTargetSlot(int index)         the slot of a target
//   int GrowthMarkCount()                         the marks the growth made, in order
//   bool GrowthMarkAt(int i, BoardSlot& at)       an entry's slot; false once emptied
//   int GrowthMarkTarget(int i)                   the index of the target that marked it
//   void ClearGrowthMark(int i)                   empties an entry (the cell unmarked)
//   void AddGrowthMark(Cell&, int x, int y, int target)
//   void MakeHidden(int x, int y, int colour)     a new hidden cell in the empty slot
//   bool TargetBelowMark(int x, int y)            the target stands below the height at
//                                                 which it grows (read off the screen)
//   bool ObjectShown(int x, int y)                the slot's cell object is shown
// The rules only mark cells and queue records; the turn erases and scores what they took.

#include <algorithm>
#include <array>
#include <vector>

#include "puzzle/board_grid.h"
#include "puzzle/board_match.h"
#include "puzzle/cell_rules.h"

// What a gimmick changed, for the board to show.
enum class GimmickEvent : int {
  BombWent,               // a ring bomb went off (the bomb itself)
  RowBombWent,            // a row bomb went off
  RepainterWent,          // a repainter repainted its ring (the repainter)
  Repainted,              // a plain cell took the landed colour
  HitBreakDamaged,        // a hard cell lost a hit point and shows its damage
  EnduranceAllDamaged,    // an enduring cell lost a hit point
  EnduranceColorDamaged,  // an enduring colour cell lost a hit point
  Infected,               // the landed cell became an infection cell
  InfectionGroupWent,     // an infection group of five or more is taken (its first cell)
  Revealed,               // a hidden cell shows its colour
  ColourChanged,          // a self-changing cell took another colour
  GrowthCleared,          // a growth target is cleared (the target; 600 points come off)
  GrowthTurnedHidden,     // a marked cell turned into a hidden cell
};

namespace BoardGimmicks {

using BT = BubbleType;

// The cell of a slot on the board, or null.
template <class Board>
auto* OnBoard(Board& b, int x, int y) {
  const bool on = BoardGrid::RangeOnlyCheck(x, y, BoardGrid::RowWidth(b.MapSizeX(), y), b.Rows());
  return on ? b.At(x, y) : nullptr;
}

// f(cell, nx, ny) for each of the six neighbour slots on the board, in the fixed order.
template <class Board, class F>
void ForNeighbours(Board& b, int x, int y, F&& f) {
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(x, y)) {
    if (auto* c = OnBoard(b, s.x, s.y)) f(*c, s.x, s.y);
  }
}

template <class Board>
void RoundBreakCheck(Board& b, int x, int y);
template <class Board>
void BreakSideAllCheck(Board& b, int x, int y);

// A blast taking (x, y); a bomb it takes goes off in turn.
template <class Board>
bool Blast(Board& b, int x, int y) {
  return BoardMatch::DeleteRangeCheck2(
      b, x, y, BoardGrid::RowWidth(b.MapSizeX(), y), [&b](auto& c, int cx, int cy) { b.Queue(c, cx, cy); },
      [&b](auto&, int cx, int cy) {
        RoundBreakCheck(b, cx, cy);
        BreakSideAllCheck(b, cx, cy);
      });
}

// The ring bomb: itself and its six neighbours. Its own marks are not looked at first, so a
// bomb a landing touches goes off even when a blast has already taken it.
template <class Board>
void RoundBreakCheck(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->bubbleType != BT::BreakRound) return;
  c->gimmickDeleteCheckFlg = true;
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(x, y)) Blast(b, s.x, s.y);
  b.Queue(*c, x, y);
  b.Show(GimmickEvent::BombWent, *c, x, y);
}

// The row bomb: every slot of its row.
template <class Board>
void BreakSideAllCheck(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->bubbleType != BT::BreakSideAll) return;
  c->gimmickDeleteCheckFlg = true;
  const int width = BoardGrid::RowWidth(b.MapSizeX(), y);
  for (int i = 0; i < width; ++i) Blast(b, i, y);
  b.Queue(*c, x, y);
  b.Show(GimmickEvent::RowBombWent, *c, x, y);
}

// The repainter next to landed cell (gx, gy): its plain neighbours take the landed colour.
// The flood has already run, so they count from the next turn on.
template <class Board>
void ChangeColorRoundCheck(Board& b, int x, int y, int gx, int gy) {
  auto* c = OnBoard(b, x, y);
  auto* landed = OnBoard(b, gx, gy);
  if (c == nullptr || landed == nullptr || c->bubbleType != BT::ChangeColorRound) return;
  const BT colour = landed->bubbleType;
  ForNeighbours(b, x, y, [&](auto& n, int nx, int ny) {
    if (n.noneFlg || !CellRules::Of(n.bubbleType).plain) return;
    n.bubbleType = colour;
    b.Show(GimmickEvent::Repainted, n, nx, ny);
  });
  c->gimmickDeleteCheckFlg = true;
  b.Queue(*c, x, y);
  b.Show(GimmickEvent::RepainterWent, *c, x, y);
}

// Takes one hit point off a cell worn down by the turn (at most one a turn); at none left it
// is taken. True when it lost a point and still stands.
template <class Board, class Cell>
bool WearDown(Board& b, Cell& c, int x, int y) {
  const bool last = c.hitPoint <= 1;
  --c.hitPoint;
  c.hitPointCheck = true;
  if (last) {
    c.gimmickDeleteCheckFlg = true;
    b.Queue(c, x, y);
    return false;
  }
  c.hitPoint = 1;
  return true;
}

// The hard cell next to a landing: loses a point, and the landed cell falls this turn.
template <class Board>
void HitBreakCheck(Board& b, int x, int y, bool& hitBreakDropFlg) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->bubbleType != BT::HitBreak || c->gimmickDeleteCheckFlg || c->hitPointCheck) return;
  if (WearDown(b, *c, x, y)) {
    c->colorSubType = 0;
    b.Show(GimmickEvent::HitBreakDamaged, *c, x, y);
  }
  hitBreakDropFlg = true;
}

// An infection cell next to the landing turns a plain landed cell into one of its own.
template <class Board>
void InfectionCheckSub(Board& b, int gx, int gy) {
  auto* landed = OnBoard(b, gx, gy);
  if (landed == nullptr) return;
  const int k = static_cast<int>(landed->bubbleType);
  if (k < 0 || k > 6) return;
  landed->bubbleType = BT::Infection;
  landed->hitPointCheck = true;
  b.Show(GimmickEvent::Infected, *landed, gx, gy);
}

// A needle next to the landing takes the landed cell, group or not.
template <class Board>
void NeedleCheck(Board& b, int x, int y, int gx, int gy) {
  auto* c = OnBoard(b, x, y);
  auto* landed = OnBoard(b, gx, gy);
  if (c == nullptr || landed == nullptr || c->bubbleType != BT::Needle) return;
  if (landed->noneFlg || landed->gimmickDeleteCheckFlg) return;
  landed->gimmickDeleteCheckFlg = true;
  b.Queue(*landed, gx, gy);
  landed->needleEraseFlg = true;
}

// Takes one cell for a growth clear; false for an empty slot or a cell already taken.
template <class Board>
bool ClearGrowthDeleteSub(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->noneFlg || c->gimmickDeleteCheckFlg) return false;
  c->gimmickDeleteCheckFlg = true;
  b.Queue(*c, x, y);
  return true;
}

// A landing next to ring cell (x, y) clears its target when the shot has the target's
// colour: the shot, the target and its ring go.
template <class Board>
void ClearGrowthDelete(Board& b, int x, int y, int gx, int gy) {
  auto* ring = OnBoard(b, x, y);
  auto* landed = OnBoard(b, gx, gy);
  if (ring == nullptr || landed == nullptr || !ring->clearGrowthSub || ring->gimmickDeleteCheckFlg) return;
  if (ring->clearGrowthIndex < 0 || ring->clearGrowthIndex >= b.GrowthTargetCount()) return;
  const BoardSlot t = b.GrowthTargetSlot(ring->clearGrowthIndex);
  auto* target = OnBoard(b, t.x, t.y);
  if (target == nullptr || target->bubbleType != BT::ClearGrowth || target->gimmickDeleteCheckFlg) return;
  if (target->colorSubType != static_cast<int>(landed->bubbleType)) return;
  ClearGrowthDeleteSub(b, gx, gy);
  ClearGrowthDeleteSub(b, t.x, t.y);
  b.Show(GimmickEvent::GrowthCleared, *target, t.x, t.y);
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(t.x, t.y)) ClearGrowthDeleteSub(b, s.x, s.y);
}

// A cell the growth may mark: a standing plain cell that is no target part, not yet
// marked and not revealed this turn (or an empty slot, which the caller then leaves out).
template <class Board>
bool RangeAndNormalCheck(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr) return false;
  if (c->noneFlg) return true;
  return CellRules::Of(c->bubbleType).plain && !c->clearDropSub && !c->clearGrowthSub && !c->nextGrowthFlg &&
         !c->invisible;
}

// Tries to mark a plain cell touching ring cell (x, y) for target `target`; 1 on success.
template <class Board>
int ClearGrowthNextSub(Board& b, int x, int y, int target) {
  std::vector<BoardSlot> cand;
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(x, y)) {
    if (!RangeAndNormalCheck(b, s.x, s.y)) continue;
    if (!b.At(s.x, s.y)->noneFlg) cand.push_back(s);
  }
  if (cand.empty()) return 0;
  const BoardSlot pick = cand[static_cast<size_t>(std::clamp(b.Draw(static_cast<int>(cand.size())), 0,
                                                             static_cast<int>(cand.size()) - 1))];
  auto* c = b.At(pick.x, pick.y);
  if (c->nextGrowthFlg) return 0;
  c->nextGrowthFlg = true;
  b.AddGrowthMark(*c, pick.x, pick.y, target);
  return 1;
}

// The growth step of a turn, after the fall. Phase 1: last turn's marks turn hidden where
// their cell still stands untaken, or fell (a new hidden cell of the landed colour then
// fills the slot); every mark is then cleared. Phase 2: each standing target low enough on
// the screen marks one plain cell touching its ring.
template <class Board>
void ClearGrowthNext(Board& b, int landedKind) {
  const int marks = b.GrowthMarkCount();
  for (int i = 0; i < marks; ++i) {
    BoardSlot at;
    if (!b.GrowthMarkAt(i, at)) continue;
    const int ti = b.GrowthMarkTarget(i);
    bool stands = false;
    if (ti >= 0 && ti < b.GrowthTargetCount()) {
      const BoardSlot t = b.GrowthTargetSlot(ti);
      const auto* target = OnBoard(b, t.x, t.y);
      stands = target != nullptr && !target->noneFlg && target->bubbleType == BT::ClearGrowth;
    }
    auto* c = OnBoard(b, at.x, at.y);
    if (stands && c != nullptr) {
      const bool untaken = !c->noneFlg && CellRules::Of(c->bubbleType).plain && !c->deleteCheckFlg &&
                           !c->gimmickDeleteCheckFlg;
      if (untaken || !b.ObjectShown(at.x, at.y)) {
        if (c->noneFlg) {
          b.MakeHidden(at.x, at.y, landedKind);
        } else {
          c->colorSubType = static_cast<int>(c->bubbleType);
          c->bubbleType = BT::Invisible;
          c->hitPoint = 0;
          b.Show(GimmickEvent::GrowthTurnedHidden, *c, at.x, at.y);
        }
      }
    }
    if (auto* m = b.At(at.x, at.y)) m->nextGrowthFlg = false;
    b.ClearGrowthMark(i);
  }
  for (int y = 0; y < b.Rows(); ++y) {
    const int width = BoardGrid::RowWidth(b.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      auto* t = b.At(x, y);
      if (t == nullptr || t->noneFlg || t->bubbleType != BT::ClearGrowth || t->gimmickDeleteCheckFlg) continue;
      if (!b.TargetBelowMark(x, y)) continue;
      std::vector<BoardSlot> ring;
      ForNeighbours(b, x, y, [&](auto& n, int nx, int ny) {
        if (!n.noneFlg) ring.push_back({nx, ny});
      });
      if (ring.empty()) continue;
      for (int attempt = 0; attempt <= 20; ++attempt) {
        const int pick = std::clamp(b.Draw(static_cast<int>(ring.size())), 0, static_cast<int>(ring.size()) - 1);
        const BoardSlot r = ring[static_cast<size_t>(pick)];
        if (ClearGrowthNextSub(b, r.x, r.y, t->clearGrowthIndex) == 1) break;
      }
    }
  }
}

// The landing dispatch: every gimmick next to landed cell (gx, gy), one neighbour at a time.
template <class Board>
void GimmickCheckHitAfter(Board& b, int gx, int gy, bool& hitBreakDropFlg) {
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(gx, gy)) {
    auto* n = OnBoard(b, s.x, s.y);
    if (n == nullptr || n->noneFlg) continue;
    RoundBreakCheck(b, s.x, s.y);
    BreakSideAllCheck(b, s.x, s.y);
    ChangeColorRoundCheck(b, s.x, s.y, gx, gy);
    HitBreakCheck(b, s.x, s.y, hitBreakDropFlg);
    if (n->bubbleType == BT::Infection) InfectionCheckSub(b, gx, gy);
    NeedleCheck(b, s.x, s.y, gx, gy);
    ClearGrowthDelete(b, s.x, s.y, gx, gy);
  }
}

// The enduring cells next to a cell the match erased, with the erased cell's colour.
template <class Board>
void GimmickCheckDeleteNow(Board& b, int x, int y, int colour) {
  ForNeighbours(b, x, y, [&](auto& n, int nx, int ny) {
    if (n.noneFlg || n.gimmickDeleteCheckFlg || n.hitPointCheck) return;
    if (n.bubbleType == BT::EnduranceAll) {
      if (WearDown(b, n, nx, ny)) {
        n.colorSubType = 0;
        b.Show(GimmickEvent::EnduranceAllDamaged, n, nx, ny);
      }
    } else if (n.bubbleType == BT::EnduranceColor && n.colorSubType == colour) {
      if (WearDown(b, n, nx, ny)) b.Show(GimmickEvent::EnduranceColorDamaged, n, nx, ny);
    }
  });
}

// A hidden cell shows its colour as a plain cell; it cannot be matched or blasted for the
// rest of the turn. An emptied slot already dealt with stays as it is.
template <class Board>
void InvisibleCheck(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->bubbleType != BT::Invisible) return;
  if (c->noneFlg && c->invisibleDeleted) return;
  c->bubbleType = static_cast<BT>(c->colorSubType);
  c->invisible = true;
  c->colorSubType = 0;
  c->invisibleDeleted = true;
  b.Show(GimmickEvent::Revealed, *c, x, y);
}

// The reveal next to a landing or an erasure: every neighbour slot, empty or not.
template <class Board>
void GimmickCheckHitNew(Board& b, int x, int y) {
  for (const BoardSlot& s : BoardGrid::NeighbourCandidates(x, y)) InvisibleCheck(b, s.x, s.y);
}

// The infection group of (x, y): five or more connected infection cells are taken.
template <class Board>
void InfectionCheckDelete(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->noneFlg || c->bubbleType != BT::Infection || c->infectionCheck) return;
  std::vector<BoardSlot> group{{x, y}};
  c->infectionCheck = true;
  // Depth first in the fixed order, with an explicit stack.
  std::vector<BoardSlot> stack{{x, y}};
  while (!stack.empty()) {
    const BoardSlot at = stack.back();
    stack.pop_back();
    std::vector<BoardSlot> next;
    ForNeighbours(b, at.x, at.y, [&](auto& n, int nx, int ny) {
      if (n.noneFlg || n.bubbleType != BT::Infection || n.gimmickDeleteCheckFlg || n.infectionCheck) return;
      n.infectionCheck = true;
      group.push_back({nx, ny});
      next.push_back({nx, ny});
    });
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  }
  if (group.size() < 5) return;
  for (const BoardSlot& s : group) {
    auto* g = b.At(s.x, s.y);
    if (g->gimmickDeleteCheckFlg) continue;
    g->gimmickDeleteCheckFlg = true;
    b.Queue(*g, s.x, s.y);
  }
  b.Show(GimmickEvent::InfectionGroupWent, *c, x, y);
}

// A turning cell moves its ring one place; one whose ring is not all on the board turns
// nothing (its ring would reach off the board).
template <class Board>
void RotateCheck(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || (c->bubbleType != BT::RotateRight && c->bubbleType != BT::RotateLeft)) return;
  const std::array<BoardSlot, 6> ring = BoardGrid::NeighbourCandidates(x, y);
  for (const BoardSlot& s : ring) {
    if (OnBoard(b, s.x, s.y) == nullptr) return;
  }
  b.TurnRing(ring, c->bubbleType == BT::RotateRight);
}

// The colours of the board's standing plain cells, each once, in scan order.
template <class Board>
std::vector<int> PlainColours(Board& b) {
  std::vector<int> colours;
  for (int y = 0; y < b.Rows(); ++y) {
    const int width = BoardGrid::RowWidth(b.MapSizeX(), y);
    for (int x = 0; x < width; ++x) {
      auto* c = b.At(x, y);
      if (c == nullptr || c->noneFlg || !CellRules::Of(c->bubbleType).plain) continue;
      const int k = static_cast<int>(c->bubbleType);
      bool seen = false;
      for (int o : colours) seen = seen || o == k;
      if (!seen) colours.push_back(k);
    }
  }
  return colours;
}

// The self-changing cell takes another colour of the board (its own only when it is the
// board's one colour; nothing without a plain cell).
template <class Board>
void ChangeColorMyselfCheck(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->bubbleType != BT::ChangeColorMyself) return;
  std::vector<int> colours = PlainColours(b);
  if (colours.empty()) return;
  if (colours.size() > 1) {
    for (auto it = colours.begin(); it != colours.end(); ++it) {
      if (*it == c->colorSubType) {
        colours.erase(it);
        break;
      }
    }
  }
  const int pick = b.Draw(static_cast<int>(colours.size()));
  c->colorSubType = colours[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(colours.size()) - 1))];
  c->hitPoint = 0;
  b.Show(GimmickEvent::ColourChanged, *c, x, y);
}

// The turn-end visit of one slot.
template <class Board>
void GimmickCheckAllAfter(Board& b, int x, int y) {
  auto* c = OnBoard(b, x, y);
  if (c == nullptr || c->noneFlg) return;
  if (c->bubbleType == BT::RotateRight) RotateCheck(b, x, y);
  if (c->bubbleType == BT::RotateLeft) RotateCheck(b, x, y);
  ChangeColorMyselfCheck(b, x, y);
}

// The rotating centre is freed once none of its neighbour slots holds a cell.
template <class Board, class Cell>
bool ClearRotateCheckSub(Board& b, const Cell& c, int x, int y) {
  if (c.noneFlg || c.bubbleType != BT::Rotate) return false;
  bool touched = false;
  ForNeighbours(b, x, y, [&](auto& n, int, int) { touched = touched || !n.noneFlg; });
  return !touched;
}

}  // namespace BoardGimmicks
