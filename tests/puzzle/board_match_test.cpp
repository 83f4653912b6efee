// The turn's board rules without a scene: which landings burst a group, what a blast takes,
// what stays hanging and what falls, and the points for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/board_match.h"
#include "tests/puzzle/board_maps.h"

using BT = Bubble::BubbleType;

namespace {

using board_maps::Map;

struct TurnCase {
  const char* name;
  std::vector<std::string> rows;
  BoardSlot shot;
  BT kind;
  bool almighty;
  std::vector<BoardSlot> blasts;
  bool hitBreakDrop;
  int erased;
  int dropped;
  int colourTargets;
  int dropTargets;
  int occupiedAfter;
  int stageType = 0;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnRules : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnRules, ErasesAndDropsWhatTheRulesSayForOneHundredPointsEach) {
  const TurnCase& c = GetParam();
  MatchBoard board = MatchBoard::FromMap(Map(c.rows, c.stageType), c.stageType);
  const TurnOutcome out = board.Resolve(c.shot.x, c.shot.y, c.kind, c.almighty, c.blasts, c.hitBreakDrop);
  EXPECT_EQ(out.erased, c.erased);
  EXPECT_EQ(out.dropped, c.dropped);
  EXPECT_EQ(out.score, 100 * (c.erased + c.dropped));
  EXPECT_EQ(out.colourTargets, c.colourTargets);
  EXPECT_EQ(out.dropTargets, c.dropTargets);
  EXPECT_EQ(board.Occupied(), c.occupiedAfter);
}

// Slots are (column, row); row 0 is the top. Even rows hold 11 slots, odd rows 10 shifted
// half a slot right, so (x, y) of an odd row touches (x, y-1) and (x+1, y-1) above it.
INSTANTIATE_TEST_SUITE_P(
    Table, TurnRules,
    ::testing::Values(
        TurnCase{"ThreeRedsThroughTheLandedCell", {"3.0.3", "1"}, {1, 0}, BT::Red, false, {}, false, 3, 1, 0, 0, 0},
        TurnCase{"TwoRedsStay", {"3", "1"}, {1, 0}, BT::Red, false, {}, false, 0, 0, 0, 0, 3},
        TurnCase{"FourInARowThroughARedStickyCell", {"0.l3.3.3"}, {0, 0}, BT::Red, false, {}, false, 4, 0, 0, 0, 0},
        TurnCase{"RedCageDoesNotJoinSoTwoStay", {"g3.0.3"}, {1, 0}, BT::Red, false, {}, false, 0, 0, 0, 0, 3},
        TurnCase{"HiddenRedDoesNotJoinARedShot", {"f3.0.3"}, {1, 0}, BT::Red, false, {}, false, 0, 0, 0, 0, 3},
        TurnCase{"AlmightyTakesTheHiddenCellAndTheRed", {"f3.0.3"}, {1, 0}, BT::Red, true, {}, false, 3, 0, 0, 0, 0},
        TurnCase{"AlmightyAloneStillDisappears", {"1"}, {5, 0}, BT::Red, true, {}, false, 1, 0, 0, 0, 1},
        // The ball takes the yellow and the blue with the blue's group; the cage and the drop
        // target below are no match, but lose their hold and fall (the target for no points).
        TurnCase{"AlmightyTakesEachNeighbourWithItsGroup", {"2.0.5.5", "g3.b1"}, {1, 0}, BT::Red, true, {}, false, 4,
                 1, 0, 1, 0},
        // (The growth target is yellow: a ball lands as green and would clear a green one.)
        TurnCase{"AlmightyLeavesTargetsAndGrowthRings", {"b1.0.5.5", "@.@", "0.j2"}, {1, 0}, BT::Red, true, {},
                 false, 3, 0, 0, 0, 4},
        // A blast takes hit-point cells, blockers and hidden cells, never targets, the edge
        // or an empty slot; with no group they go as gimmick erasures.
        TurnCase{"BlastTakesHardCellsButNoTargets", {"1.1.1.1.1", "d2.e1.z.f2.b1"}, {8, 0}, BT::Red, false,
                 {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {-1, 1}, {6, 1}}, false, 4, 0, 0, 0, 7},
        TurnCase{"BlastWithAGroupErasesAlongWithIt", {"3.3.1.1", "0.d2"}, {0, 1}, BT::Red, false, {{1, 1}}, false,
                 4, 0, 0, 0, 2},
        TurnCase{"TopRowHoldsAHangingChain", {"2", "2", "1", "1", "2"}, {8, 0}, BT::Red, false, {}, false, 0, 0, 0,
                 0, 6},
        TurnCase{"StickyCellHoldsAChainBelowAGap", {"", "0.0.0.l4", "0.0.0.2", "0.0.0.2"}, {8, 0}, BT::Red, false,
                 {}, false, 0, 0, 0, 0, 4},
        TurnCase{"GrowthTargetAndRingHoldTheirChain",
                 {"", "0.0.@.@", "0.0.@.j2.@", "0.0.@.@", "0.0.0.1.1", "0.0.0.2"}, {8, 0}, BT::Red, false, {},
                 false, 0, 0, 0, 0, 11},
        TurnCase{"ChainWithNoAnchorFalls", {"", "0.0.0.2", "0.0.0.2"}, {8, 0}, BT::Red, false, {}, false, 0, 2, 0,
                 0, 1},
        // Left leg from the top row, a floor and a right leg whose top touches nothing above:
        // only a flood from the anchor round the bend keeps the right leg.
        TurnCase{"UShapedHangStaysWhole",
                 {"2", "2.0.0.0.2", "2.0.0.0.2", "2.0.0.0.2", "2.0.0.0.2", "2.0.0.0.2", "2.2.2.2.2"}, {9, 0},
                 BT::Blue, false, {}, false, 0, 0, 0, 0, 17},
        // Two reds hold a yellow thread; bursting them drops the whole thread.
        TurnCase{"ThreadBurstsAndItsLoadFalls", {"0.0.0.3.3", "0.0.0.2", "0.0.0.2", "0.0.0.2"}, {2, 0}, BT::Red,
                 false, {}, false, 3, 3, 0, 0, 0},
        TurnCase{"StickyHoldLostThroughAnErasedCellFalls", {"", "0.0.0.l4", "0.0.0.3.3", "0.0.0.0.1"}, {5, 2},
                 BT::Red, false, {}, false, 3, 1, 0, 0, 1},
        TurnCase{"ColourTargetThatFallsCountsAndScores", {"3.3", "0.c2.2"}, {2, 0}, BT::Red, false, {}, false, 3,
                 2, 1, 0, 0},
        TurnCase{"ColourTargetInTheGroupCountsOnce", {"0.c3.3"}, {0, 0}, BT::Red, false, {}, false, 3, 0, 1, 0, 0},
        // A seven-slot drop target hangs from its ring like any cell; falling it counts once
        // and neither it nor its six hidden parts score.
        TurnCase{"BigDropTargetFallsForNoPoints", {"0.0.0.3.3", "0.0.0.@", "0.0.@.b3.@", "0.0.@.@", "", ""},
                 {2, 0}, BT::Red, false, {}, false, 3, 0, 0, 1, 0},
        TurnCase{"HardHitDropsTheLandedCellAndWhatHangsOnIt", {"1.1.1", "0.0.0.0", "0.0.0.2"}, {2, 1}, BT::Yellow,
                 false, {}, true, 0, 2, 0, 0, 3},
        // In the top row too: the landed cell beside a hard cell falls, what it touches stays.
        TurnCase{"HardHitDropsATopRowLanding", {"1.0.1", "0.0.0"}, {1, 0}, BT::Yellow, false, {}, true, 0, 1, 0, 0,
                 2},
        TurnCase{"NothingInTheTopRowFalls", {"1.0.1.0.1", "0.0.0.0.0.0.0.4"}, {9, 0}, BT::Blue, false, {}, false, 0,
                 1, 0, 0, 4},
        TurnCase{"RotatingCentreAnchorsTheMass", {"", "", "0.0.0.a", "0.0.0.2", "0.0.0.0.2"}, {20, 0}, BT::Blue,
                 false, {}, false, 0, 0, 0, 0, 4, 1}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST(TurnRules, BigDropTargetMapHoldsItsRing) {
  // The drop target case above relies on this map making one seven-slot target.
  MatchBoard board = MatchBoard::FromMap(Map({"0.0.0.3.3", "0.0.0.@", "0.0.@.b3.@", "0.0.@.@", "", ""}));
  ASSERT_EQ(board.At(3, 2)->bubbleType, BT::ClearDrop);
  EXPECT_TRUE(board.At(2, 2)->clearDropSub);
  EXPECT_TRUE(board.At(3, 3)->clearDropSub);
  const TurnOutcome out = board.Resolve(2, 0, BT::Red);
  EXPECT_EQ(out.erased, 3);
  EXPECT_EQ(out.dropped, 0);
  EXPECT_EQ(out.dropTargets, 1);
  EXPECT_EQ(out.score, 300);
  EXPECT_EQ(board.Occupied(), 0);
}

struct BlastCase {
  const char* name;
  BoardSlot at;
  bool markedBefore;
  bool taken;
  bool inMatchGroup = false;  // marked by the landing's group flood only
};

class BlastStep : public ::testing::TestWithParam<BlastCase> {};

TEST_P(BlastStep, TakesOnlyWhatABlastMayTake) {
  const BlastCase& c = GetParam();
  MatchBoard board = MatchBoard::FromMap(Map({"d2.0.b1.0.0.1.0.0.j1.@", "0.0.0.0", "0.0.0.0"}));
  if (c.markedBefore) {
    board.At(c.at.x, c.at.y)->deleteCheckFlg = true;
    board.At(c.at.x, c.at.y)->gimmickDeleteCheckFlg = true;
  }
  if (c.inMatchGroup) board.At(c.at.x, c.at.y)->deleteCheckFlg = true;
  int queued = 0, bombs = 0;
  const bool taken = BoardMatch::DeleteRangeCheck2(
      board, c.at.x, c.at.y, BoardGrid::RowWidth(11, c.at.y), [&](MatchCell&, int, int) { ++queued; },
      [&](MatchCell&, int, int) { ++bombs; });
  EXPECT_EQ(taken, c.taken);
  EXPECT_EQ(queued, c.taken ? 1 : 0);
  EXPECT_EQ(bombs, c.taken ? 1 : 0);
  if (c.taken) {
    EXPECT_TRUE(board.At(c.at.x, c.at.y)->deleteCheckFlg);
    EXPECT_TRUE(board.At(c.at.x, c.at.y)->gimmickDeleteCheckFlg);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BlastStep,
                         ::testing::Values(BlastCase{"HardCell", {0, 0}, false, true},
                                           BlastCase{"EmptySlot", {1, 0}, false, false},
                                           BlastCase{"DropTarget", {2, 0}, false, false},
                                           BlastCase{"GrowthTarget", {8, 0}, false, false},
                                           BlastCase{"GrowthRingPart", {9, 0}, false, false},
                                           BlastCase{"OffTheLeftEdge", {-1, 0}, false, false},
                                           BlastCase{"PastTheRowEnd", {11, 0}, false, false},
                                           BlastCase{"AlreadyBlasted", {5, 0}, true, false},
                                           BlastCase{"PlainCell", {5, 0}, false, true},
                                           BlastCase{"CellOfTheMatchGroup", {5, 0}, false, true, true}),
                         [](const ::testing::TestParamInfo<BlastCase>& info) { return std::string(info.param.name); });

TEST(TurnRules, GroupFloodQueuesEachCellOnceInNeighbourOrder) {
  MatchBoard board = MatchBoard::FromMap(Map({"3.3.3", "3"}));
  board.At(1, 1)->noneFlg = false;
  board.At(1, 1)->bubbleType = BT::Red;
  std::vector<BoardSlot> order;
  int sameCount = 0;
  BoardMatch::DeleteBubbleCheck(board, 1, 1, false, sameCount,
                                [&](MatchCell&, int x, int y) { order.push_back({x, y}); });
  // Depth first: from (1, 1) into (1, 0), whose own order reaches (2, 0) and then (0, 1)
  // before (0, 0); (0, 0) is found from (0, 1).
  const std::vector<BoardSlot> expected{{1, 1}, {1, 0}, {2, 0}, {0, 1}, {0, 0}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(sameCount, 4);
}

TEST(TurnRules, StarsAtTheirThresholds) {
  struct Case {
    int score, stars;
  };
  for (const Case c : {Case{0, 1}, Case{1999, 1}, Case{2000, 2}, Case{4999, 2}, Case{5000, 3}, Case{9000, 3}}) {
    EXPECT_EQ(BoardMatch::Stars(c.score, 2000, 5000), c.stars) << c.score;
  }
}

}  // namespace
