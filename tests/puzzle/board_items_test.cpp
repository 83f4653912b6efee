// The items' board rules without a scene: the unlock rule, the bomb's two-ring blast and
// the colour change's first pick.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/board_items.h"

using BT = Bubble::BubbleType;

namespace {

// Rows written short are filled up with empty slots to the board's width.
std::string Map(const std::vector<std::string>& rows) {
  std::string out;
  for (size_t y = 0; y < rows.size(); ++y) {
    std::string row = rows[y];
    int tokens = row.empty() ? 0 : 1;
    for (char c : row) tokens += c == '.' ? 1 : 0;
    for (int i = tokens; i < BoardGrid::RowWidth(11, static_cast<int>(y)); ++i) row += row.empty() ? "0" : ".0";
    out += (y == 0 ? "" : ";") + row;
  }
  return out;
}

// A board whose every slot holds a plain red cell.
std::string FullRed(int rows) {
  std::vector<std::string> r;
  for (int y = 0; y < rows; ++y) {
    std::string row = "3";
    for (int x = 1; x < BoardGrid::RowWidth(11, y); ++x) row += ".3";
    r.push_back(row);
  }
  return Map(r);
}

struct UnlockCase {
  int best, stage, unlock;
  bool locked;
};

class Unlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(Unlock, LockShowsWhileBestIsBelowTheStageBeforeAndTheStageIsBelowTheUnlock) {
  const UnlockCase& c = GetParam();
  EXPECT_EQ(BoardItems::ItemLocked(c.best, c.stage, c.unlock), c.locked)
      << "best " << c.best << " stage " << c.stage << " unlock " << c.unlock;
}

INSTANTIATE_TEST_SUITE_P(Table, Unlock,
                         ::testing::Values(UnlockCase{11, 11, 12, false},  // best reached the stage before
                                           UnlockCase{10, 11, 12, true}, UnlockCase{9, 11, 12, true},
                                           UnlockCase{0, 12, 12, false},  // its own stage opens it
                                           UnlockCase{10, 12, 12, false}, UnlockCase{0, 13, 12, false},
                                           UnlockCase{6, 7, 8, true}, UnlockCase{7, 1, 8, false},
                                           UnlockCase{14, 14, 15, false}, UnlockCase{13, 14, 15, true},
                                           UnlockCase{0, 1, 15, true}));

// Every slot within `steps` neighbour steps of (x, y), found by walking the neighbour rule.
std::set<std::pair<int, int>> Within(int x, int y, int steps, int rows) {
  std::set<std::pair<int, int>> seen{{x, y}};
  std::vector<std::pair<int, int>> front{{x, y}};
  for (int s = 0; s < steps; ++s) {
    std::vector<std::pair<int, int>> next;
    for (auto [fx, fy] : front) {
      for (const BoardSlot& n : BoardGrid::Neighbours(fx, fy, 11, rows)) {
        if (seen.insert({n.x, n.y}).second) next.push_back({n.x, n.y});
      }
    }
    front = next;
  }
  return seen;
}

struct BlastCase {
  const char* name;
  BoardSlot landing;
};

class BombBlast : public ::testing::TestWithParam<BlastCase> {};

TEST_P(BombBlast, TakesEveryCellWithinTwoStepsOfTheLandingAndNothingElse) {
  const BlastCase& c = GetParam();
  MatchBoard board = MatchBoard::FromMap(FullRed(9));
  std::set<std::pair<int, int>> taken;
  int queued = 0;
  BoardItems::GreenSkill(board, c.landing.x, c.landing.y, [&](int x, int y, int width) {
    BoardMatch::DeleteRangeCheck2(
        board, x, y, width, [&](MatchCell&, int qx, int qy) { taken.insert({qx, qy}), ++queued; },
        [](MatchCell&, int, int) {});
  });
  EXPECT_EQ(taken, Within(c.landing.x, c.landing.y, 2, 9));
  EXPECT_EQ(queued, static_cast<int>(taken.size())) << "each cell is taken once";
}

INSTANTIATE_TEST_SUITE_P(Table, BombBlast,
                         ::testing::Values(BlastCase{"EvenRowMiddle", {5, 4}}, BlastCase{"OddRowMiddle", {4, 3}},
                                           BlastCase{"TopLeftCorner", {0, 0}}, BlastCase{"OddRowRightEnd", {9, 5}},
                                           BlastCase{"BottomRow", {6, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BombBlast, NineteenCellsInTheOpenAndTheLandingAmongThem) {
  MatchBoard board = MatchBoard::FromMap(FullRed(9));
  std::set<std::pair<int, int>> taken;
  BoardItems::GreenSkill(board, 5, 4, [&](int x, int y, int width) {
    BoardMatch::DeleteRangeCheck2(
        board, x, y, width, [&](MatchCell&, int qx, int qy) { taken.insert({qx, qy}); }, [](MatchCell&, int, int) {});
  });
  EXPECT_EQ(taken.size(), 19u);
  EXPECT_TRUE(taken.count({5, 4}));
}

TEST(BombBlast, LeavesTheCellsABlastCannotBreak) {
  // A drop target and a growth target with its ring around it, within reach of the landing.
  MatchBoard board = MatchBoard::FromMap(Map({"3.3.3.3.3.3", "3.b1.3.3.3", "3.3.3.j1.3.3", "3.3.3.3.3", "3.3.3.3.3"}));
  std::set<std::pair<int, int>> taken;
  BoardItems::GreenSkill(board, 1, 2, [&](int x, int y, int width) {
    BoardMatch::DeleteRangeCheck2(
        board, x, y, width, [&](MatchCell&, int qx, int qy) { taken.insert({qx, qy}); }, [](MatchCell&, int, int) {});
  });
  std::set<std::pair<int, int>> breakable;
  int kept = 0;
  for (auto [x, y] : Within(1, 2, 2, board.Rows())) {
    const MatchCell* c = board.At(x, y);
    if (c->noneFlg) continue;
    if (c->BreakCheckBreakRound()) {
      breakable.insert({x, y});
    } else {
      ++kept;
      EXPECT_FALSE(c->deleteCheckFlg) << x << "," << y;
    }
  }
  EXPECT_EQ(taken, breakable);
  EXPECT_FALSE(taken.count({1, 1})) << "drop target";
  EXPECT_FALSE(taken.count({3, 2})) << "growth target";
  EXPECT_GE(kept, 3) << "the drop target, the growth target and its ring";
}

struct PickCase {
  const char* name;
  std::vector<std::string> rows;
  int shotColour;
  bool found;
  BoardSlot first;
};

class FirstPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(FirstPick, ScansFromTheBottomRowUpEachRowLeftToRight) {
  const PickCase& c = GetParam();
  MatchBoard board = MatchBoard::FromMap(Map(c.rows));
  std::vector<BoardSlot> offered;
  BoardSlot picked{-1, -1};
  const bool found = BoardItems::FirstPick(board, [&](int x, int y) {
    offered.push_back({x, y});
    if (!BoardItems::ColorChangePickable(*board.At(x, y), c.shotColour)) return false;
    picked = {x, y};
    return true;
  });
  EXPECT_EQ(found, c.found);
  if (c.found) {
    EXPECT_EQ(picked, c.first);
  }
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), (BoardSlot{0, board.Rows() - 1})) << "the scan starts at the bottom row's left end";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstPick,
    ::testing::Values(
        PickCase{"BottomRowFirst", {"2.2.2", "0.0.4.4", "0.3"}, 2, true, {1, 2}},
        PickCase{"LeftToRightWithinARow", {"0", "0.0.4.5"}, 2, true, {2, 1}},
        PickCase{"ShotColourIsSkipped", {"0", "2.2.5"}, 2, true, {2, 1}},
        PickCase{"OnlyTheTopRow", {"0.0.0.4", "0", "0"}, 3, true, {3, 0}},
        PickCase{"GimmicksAndTargetsAreNotPicked", {"0.3", "c4.a.0.0", "0"}, 3, false, {}},
        PickCase{"NothingPickable", {"3.3", "3"}, 3, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorChange, FindsEveryCellOfTheKindAcrossTheWholeBoard) {
  // Two red groups that do not touch, and a red alone.
  MatchBoard board = MatchBoard::FromMap(Map({"3.3.0.0.0.0.0.0.0.3.3", "0.0.0.4", "0.0.0.0.0.3"}));
  std::vector<BoardSlot> found;
  BoardItems::ForEachOfKind(board, BT::Red, [&](MatchCell&, int x, int y) { found.push_back({x, y}); });
  EXPECT_EQ(found, (std::vector<BoardSlot>{{0, 0}, {1, 0}, {9, 0}, {10, 0}, {5, 2}}));
}

}  // namespace
