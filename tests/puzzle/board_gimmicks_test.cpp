// The gimmicks' rules on small boards without a scene: each case builds a board from a map,
// lands its shots one turn after another through the plain turn and looks at what the
// gimmicks took, what fell and what the board holds afterwards. Random draws are scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/board_gimmicks.h"
#include "puzzle/board_match.h"
#include "tests/puzzle/board_maps.h"

using BT = Bubble::BubbleType;

namespace {

using board_maps::Map;

// A slot as "-" (empty) or its kind number with "h" hit points and "c" carried colour.
std::string Slot(const MatchBoard& board, BoardSlot s) {
  const MatchCell* c = board.At(s.x, s.y);
  if (c == nullptr) return "off";
  if (c->noneFlg) return "-";
  std::string text = std::to_string(static_cast<int>(c->bubbleType));
  if (c->hitPoint != 0) {
    text += 'h';
    text += std::to_string(c->hitPoint);
  }
  if (c->colorSubType != 0) {
    text += 'c';
    text += std::to_string(c->colorSubType);
  }
  return text;
}

struct Shot {
  BoardSlot at;
  BT kind;
  int erased;
  int dropped;
  int growthCleared = 0;
};

struct SlotIs {
  BoardSlot at;
  const char* is;
};

struct GimmickCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<Shot> shots;
  // Checked after the last shot.
  std::vector<SlotIs> after;
  int occupiedAfter;
  std::vector<int> draws = {};
  // Slots made infection cells before the first shot (no map token makes one).
  std::vector<BoardSlot> infected = {};
  int stageType = 0;
  int rotateTargets = 0;
  int drawsTaken = -1;  // -1: not checked
  // Growth targets still too high on the screen to grow.
  std::vector<BoardSlot> targetsAboveMark = {};
  // Slots emptied before the last shot as a fall empties them.
  std::vector<BoardSlot> fallBeforeLast = {};
};

void PrintTo(const GimmickCase& c, std::ostream* os) { *os << c.name; }

class GimmickRules : public ::testing::TestWithParam<GimmickCase> {};

TEST_P(GimmickRules, TakeWhatTheyTakeAndLeaveTheBoardAsTheRulesSay) {
  const GimmickCase& c = GetParam();
  MatchBoard board = MatchBoard::FromMap(Map(c.rows, c.stageType), c.stageType);
  board.draws = c.draws;
  board.targetsAboveMark = c.targetsAboveMark;
  for (const BoardSlot& s : c.infected) board.At(s.x, s.y)->bubbleType = BT::Infection;
  int rotateTargets = 0;
  for (size_t i = 0; i < c.shots.size(); ++i) {
    const Shot& shot = c.shots[i];
    SCOPED_TRACE("shot " + std::to_string(i + 1));
    if (i + 1 == c.shots.size()) {
      for (const BoardSlot& f : c.fallBeforeLast) {
        board.At(f.x, f.y)->noneFlg = true;
        board.At(f.x, f.y)->invisibleDeleted = true;
      }
    }
    const TurnOutcome out = board.Resolve(shot.at.x, shot.at.y, shot.kind);
    EXPECT_EQ(out.erased, shot.erased);
    EXPECT_EQ(out.dropped, shot.dropped);
    EXPECT_EQ(out.growthTargets, shot.growthCleared);
    // A growth clear takes 600 off at once.
    EXPECT_EQ(out.score, 100 * (shot.erased + shot.dropped) - 600 * shot.growthCleared);
    rotateTargets += out.rotateTargets;
  }
  for (const SlotIs& s : c.after) {
    EXPECT_EQ(Slot(board, s.at), s.is) << "slot (" << s.at.x << ", " << s.at.y << ")";
  }
  EXPECT_EQ(board.Occupied(), c.occupiedAfter);
  EXPECT_EQ(rotateTargets, c.rotateTargets);
  if (c.drawsTaken >= 0) {
    EXPECT_EQ(static_cast<int>(board.drawn), c.drawsTaken);
  }
}

// Slots are (column, row); row 0 is the top. Even rows hold 11 slots, odd rows 10 shifted
// half a slot right, so (x, y) of an odd row touches (x, y-1) and (x+1, y-1) above it.
INSTANTIATE_TEST_SUITE_P(
    Table, GimmickRules,
    ::testing::Values(
        // The bomb at (1,1) takes its six neighbours (the shot among them) and itself; the
        // cells beyond its ring stay.
        GimmickCase{"RingBombTakesItselfAndItsSixNeighbours",
                    {"1.2.3.4", "5.7.0.1", "0.2.3"},
                    {{{2, 1}, BT::Purple, 7, 0}},
                    {{{1, 1}, "-"}, {{0, 1}, "-"}, {{1, 2}, "-"}, {{0, 0}, "1"}, {{3, 1}, "1"}},
                    3},
        GimmickCase{"RowBombTakesItsWholeRow",
                    {"1.2.3.4.5.1.2.3.4.5.1", "8.0.1.2.3.4.5.1.2.3"},
                    {{{1, 1}, BT::Purple, 10, 0}},
                    {{{9, 1}, "-"}, {{0, 0}, "1"}},
                    11},
        // A bomb's blast reaching a row bomb takes that one's row too.
        GimmickCase{"BlastSetsOffARowBomb",
                    {"1.1.1.1.1.1.1.1.1.1.1", "7.8.2.3.4.5.2.3.4.5", "0"},
                    {{{0, 2}, BT::Blue, 13, 0}},
                    {{{9, 1}, "-"}, {{0, 0}, "-"}, {{1, 0}, "-"}, {{2, 0}, "1"}},
                    9},
        // The red shot repaints the blue ring but not the blue sticky cell, and the repainted
        // cells join no group this turn; the next red shot takes them.
        GimmickCase{"RepainterPaintsItsRingForTheNextTurn",
                    {"5.9.5.1", "l5.0.5"},
                    {{{1, 1}, BT::Red, 1, 0}, {{1, 0}, BT::Red, 4, 0}},
                    {{{0, 1}, "21c5"}, {{3, 0}, "1"}, {{2, 1}, "5"}},
                    3},
        // The first shot takes a hit point and falls although it touches a cell of its
        // colour; the second breaks the hard cell and falls again.
        GimmickCase{"HardCellLosesAPointATurnAndTheShotFalls",
                    {"d2.1", "0"},
                    {{{0, 1}, BT::Green, 0, 1}, {{0, 1}, BT::Green, 1, 1}},
                    {{{0, 0}, "-"}, {{1, 0}, "1"}},
                    1},
        GimmickCase{"HardCellShowsItsDamage",
                    {"d2.1", "0"},
                    {{{0, 1}, BT::Green, 0, 1}},
                    {{{0, 0}, "13h1"}},
                    2},
        // The needle takes the shot even when it completed a group (the group goes as usual),
        // and takes a shot that made none.
        GimmickCase{"NeedleTakesAShotThatCompletedAGroup",
                    {"}.1.1", "0"},
                    {{{0, 1}, BT::Green, 3, 0}},
                    {{{0, 0}, "24"}},
                    1},
        GimmickCase{"NeedleTakesAShotThatMadeNoGroup",
                    {"}.1.1", "0"},
                    {{{0, 1}, BT::Yellow, 1, 0}},
                    {{{0, 1}, "-"}, {{1, 0}, "1"}},
                    3},
        // Three erased neighbours wear an enduring cell down by one point only.
        GimmickCase{"EnduringCellLosesAtMostOnePointATurn",
                    {"e2.1.1", "0"},
                    {{{0, 1}, BT::Green, 3, 0}},
                    {{{0, 0}, "14h1"}},
                    1},
        GimmickCase{"EnduringCellOnItsLastPointIsTakenByAMatchNextToIt",
                    {"e1.1.1", "0"},
                    {{{0, 1}, BT::Green, 4, 0}},
                    {{{0, 0}, "-"}},
                    0},
        // A shot taken by the needle is a gimmick erasure: it wears nothing.
        GimmickCase{"EnduringCellIsNotWornByAGimmickErasure",
                    {"e1.}", "0"},
                    {{{0, 1}, BT::Green, 1, 0}},
                    {{{0, 0}, "14h1"}},
                    2},
        GimmickCase{"EnduringColourCellIgnoresOtherColours",
                    {"g3.5.5", "0"},
                    {{{0, 1}, BT::Blue, 3, 0}},
                    {{{0, 0}, "15h1c3"}},
                    1},
        GimmickCase{"EnduringColourCellGoesWithItsColour",
                    {"g3.3.3", "0"},
                    {{{0, 1}, BT::Red, 4, 0}},
                    {{{0, 0}, "-"}},
                    0},
        // A landing shows the hidden cell's colour; it matches from the next turn on.
        GimmickCase{"HiddenCellNextToALandingIsRevealed",
                    {"f3.3", "0"},
                    {{{0, 1}, BT::Red, 0, 0}},
                    {{{0, 0}, "3"}},
                    3},
        GimmickCase{"RevealedCellJoinsNoGroupTheSameTurn",
                    {"f3.3.3", "0"},
                    {{{0, 1}, BT::Red, 3, 0}, {{0, 1}, BT::Red, 0, 0}},
                    {{{0, 0}, "3"}, {{0, 1}, "3"}},
                    2},
        // Four infection cells and the infected shot make five in a line: they go together.
        GimmickCase{"FiveInfectionCellsInALineGo",
                    {"1.1.1.1.0.1", "0"},
                    {{{4, 0}, BT::Yellow, 5, 0}},
                    {{{0, 0}, "-"}, {{4, 0}, "-"}, {{5, 0}, "1"}},
                    1,
                    {},
                    {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        GimmickCase{"FourInfectionCellsStay",
                    {"1.1.1.0.0.1", "0"},
                    {{{3, 0}, BT::Yellow, 0, 0}},
                    {{{3, 0}, "19"}},
                    5,
                    {},
                    {{0, 0}, {1, 0}, {2, 0}}},
        // The turning cell at (2,2) carries its ring one place round, the empty slot too.
        GimmickCase{"RingTurnsRight",
                    {"1.1.1.1.1", "0.7.2.2", "0.2.n1.0", "0.2.2"},
                    {{{10, 0}, BT::Red, 0, 0}},
                    {{{2, 1}, "8"}, {{3, 2}, "2"}, {{2, 3}, "-"}, {{1, 3}, "2"}, {{1, 1}, "2"}},
                    13},
        GimmickCase{"RingTurnsLeft",
                    {"1.1.1.1.1", "0.7.2.2", "0.2.n2.0", "0.2.2"},
                    {{{10, 0}, BT::Red, 0, 0}},
                    {{{1, 2}, "8"}, {{2, 1}, "-"}, {{3, 2}, "2"}, {{1, 1}, "2"}},
                    13},
        // A turning cell whose ring reaches off the board turns nothing.
        GimmickCase{"TurningCellAtTheEdgeTurnsNothing",
                    {"n1.1.0", "2"},
                    {{{8, 0}, BT::Red, 0, 0}},
                    {{{1, 0}, "1"}, {{0, 1}, "2"}},
                    4},
        GimmickCase{"SelfChangingCellTakesAnotherColourOfTheBoard",
                    {"i2.2.3"},
                    {{{6, 0}, BT::Red, 0, 0}},
                    {{{0, 0}, "18c3"}},
                    4,
                    {0},
                    {},
                    0,
                    0,
                    1},
        GimmickCase{"SelfChangingCellKeepsTheBoardsOnlyColour",
                    {"i2.2"},
                    {{{6, 0}, BT::Yellow, 0, 0}},
                    {{{0, 0}, "18c2"}},
                    3,
                    {0},
                    {},
                    0,
                    0,
                    1},
        GimmickCase{"SelfChangingCellStaysWithNoPlainCell",
                    {"i2.z.4.4"},
                    {{{4, 0}, BT::Purple, 3, 0}},
                    {{{0, 0}, "18c2"}},
                    2,
                    {0},
                    {},
                    0,
                    0,
                    0},
        // The centre's last neighbours go with the match; it is counted in the same turn.
        GimmickCase{"RotatingCentreIsFreedWhenNothingTouchesIt",
                    {"", "", "", "", "", "", "", "", "", "", "0.0.0.0.0.0.0.0.0.0.a.3.3"},
                    {{{13, 10}, BT::Red, 3, 0}},
                    {{{10, 10}, "-"}},
                    0,
                    {},
                    {},
                    1,
                    1},
        GimmickCase{"RotatingCentreHeldByOneCellStays",
                    {"", "", "", "", "", "", "", "", "", "", "0.0.0.0.0.0.0.0.0.1.a.3.3"},
                    {{{13, 10}, BT::Red, 3, 0}},
                    {{{10, 10}, "7"}, {{9, 10}, "1"}},
                    2,
                    {},
                    {},
                    1,
                    0},
        // The bomb shot lands as colour 6: the repainter spreads it and it matches the next
        // turn like any colour.
        GimmickCase{"ColourSixFromTheBombShotRepaintsAndMatches",
                    {"5.9.5", "0"},
                    {{{1, 1}, BT::LightBlue, 1, 0}, {{3, 0}, BT::LightBlue, 3, 0}},
                    {{{0, 0}, "6"}, {{2, 0}, "-"}},
                    1},
        // A shot landing in the slot of an erased sticky cell anchors as the sticky cell did:
        // it stays although nothing else holds it.
        GimmickCase{"LandingInAnEmptiedStickySlotKeepsItAnAnchor",
                    {"", "0.l2.2", "0.5"},
                    {{{0, 1}, BT::Yellow, 3, 1}, {{1, 1}, BT::Purple, 0, 0}},
                    {{{1, 1}, "4"}},
                    1},
        // A red shot next to the red target's ring takes the shot, the target and its ring:
        // 800 points less the 600 of the clear.
        GimmickCase{"GrowthTargetClearedByAShotOfItsColour",
                    {"1.1.1.1.1", "0.@.@", "0.@.j3.@", "0.@.@"},
                    {{{3, 1}, BT::Red, 8, 0, 1}},
                    {{{2, 2}, "-"}, {{2, 1}, "-"}, {{3, 0}, "1"}},
                    5},
        GimmickCase{"GrowthTargetIgnoresOtherColours",
                    {"1.1.1.1.1", "0.@.@", "0.@.j3.@", "0.@.@"},
                    {{{3, 1}, BT::Blue, 0, 0}},
                    {{{2, 2}, "20c3"}},
                    13},
        // The first turn marks (2,0) next to ring cell (2,1); the next turn it turns hidden
        // with its colour, and the target marks the next cell.
        GimmickCase{"GrowthMarksACellThatTurnsHiddenTheNextTurn",
                    {"1.1.1.1.1", "0.@.@", "0.@.j3.@", "0.@.@"},
                    {{{3, 1}, BT::Blue, 0, 0}, {{7, 0}, BT::Yellow, 0, 0}},
                    {{{2, 0}, "11c1"}, {{1, 0}, "1"}},
                    14,
                    {1, 0}},
        GimmickCase{"GrowthTargetAboveTheMarkDoesNotGrow",
                    {"1.1.1.1.1", "0.@.@", "0.@.j3.@", "0.@.@"},
                    {{{3, 1}, BT::Blue, 0, 0}, {{7, 0}, BT::Yellow, 0, 0}},
                    {{{2, 0}, "1"}},
                    14,
                    {1, 0},
                    {},
                    0,
                    0,
                    0,
                    {{2, 2}}},
        // The marked shot at (3,1) is erased by the next turn's match: it does not turn.
        GimmickCase{"MarkedCellErasedByTheMatchDoesNotTurn",
                    {"1.1.1.1.5", "0.@.@", "0.@.j3.@", "0.@.@"},
                    {{{3, 1}, BT::Blue, 0, 0}, {{4, 1}, BT::Blue, 3, 0}},
                    {{{3, 1}, "-"}},
                    11,
                    {1, 2}},
        // A marked cell whose slot a fall emptied becomes a hidden cell of the landed colour.
        GimmickCase{"MarkedCellThatFellTurnsHiddenInTheLandedColour",
                    {"1.1.1.1.5", "0.@.@", "0.@.j3.@", "0.@.@"},
                    {{{3, 1}, BT::Blue, 0, 0}, {{7, 0}, BT::Yellow, 0, 0}},
                    {{{3, 1}, "11c2"}},
                    14,
                    {1, 2},
                    {},
                    0,
                    0,
                    -1,
                    {},
                    {{3, 1}}}));

}  // namespace
