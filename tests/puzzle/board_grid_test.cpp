#include "puzzle/board_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

using BT = Bubble::BubbleType;

namespace {

// A draw that always gives the same colour, so random tokens are fixed.
BoardGrid::ColourDraw Fixed(int colour) {
  return [colour](int) { return colour; };
}

struct TokenCase {
  const char* token;
  BT kind;
  CellPicture picture;
  int pictureIndex;
  int hitPoint;
  int colour;
  bool gimmick;
};

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, FirstCharacterPicksTheKindAndTheSecondTheRest) {
  const TokenCase& c = GetParam();
  engine::LogCapture log;
  const CellSpec s = BoardGrid::DecodeToken(c.token, 6, Fixed(4));
  EXPECT_EQ(s.kind, c.kind) << c.token;
  EXPECT_EQ(s.picture, c.picture) << c.token;
  EXPECT_EQ(s.pictureIndex, c.pictureIndex) << c.token;
  EXPECT_EQ(s.hitPoint, c.hitPoint) << c.token;
  EXPECT_EQ(s.colorSubType, c.colour) << c.token;
  EXPECT_EQ(s.gimmick, c.gimmick) << c.token;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenTable,
    ::testing::Values(
        TokenCase{"0", BT::None, CellPicture::Kind, 0, 0, 0, false},
        TokenCase{"3", BT::Red, CellPicture::Kind, 3, 0, 0, false},
        TokenCase{"6", BT::LightBlue, CellPicture::Kind, 6, 0, 0, false},
        TokenCase{"7", BT::BreakRound, CellPicture::Kind, 8, 0, 0, false},
        TokenCase{"8", BT::BreakSideAll, CellPicture::Kind, 9, 0, 0, false},
        TokenCase{"9", BT::ChangeColorRound, CellPicture::Kind, 10, 0, 0, false},
        TokenCase{"&", BT::Purple, CellPicture::Kind, 4, 0, 0, false},
        TokenCase{"@", BT::Green, CellPicture::Kind, 1, 0, 0, false},
        TokenCase{"a", BT::Rotate, CellPicture::Kind, 7, 0, 0, false},
        TokenCase{"b1", BT::ClearDrop, CellPicture::ClearDrop, 0, 0, 0, true},
        TokenCase{"b3", BT::ClearDrop, CellPicture::ClearDrop, 2, 0, 0, true},
        TokenCase{"c2", BT::ClearColor, CellPicture::ClearColor, 1, 0, 2, true},
        TokenCase{"d2", BT::HitBreak, CellPicture::HitBreak, 1, 2, 0, true},
        TokenCase{"e1", BT::EnduranceAll, CellPicture::EnduranceAll, 0, 1, 0, true},
        TokenCase{"f", BT::Invisible, CellPicture::Kind, 11, 0, 1, true},
        TokenCase{"f5", BT::Invisible, CellPicture::Kind, 11, 0, 5, true},
        TokenCase{"g3", BT::EnduranceColor, CellPicture::ColorHp1, 2, 1, 3, true},
        TokenCase{"h3", BT::EnduranceColor, CellPicture::ColorHp2, 2, 2, 3, true},
        TokenCase{"i2", BT::ChangeColorMyself, CellPicture::Kind, 2, 0, 2, true},
        TokenCase{"i", BT::ChangeColorMyself, CellPicture::Kind, 4, 0, 4, true},
        TokenCase{"j5", BT::ClearGrowth, CellPicture::ClearGrowth, 4, 0, 5, true},
        TokenCase{"l", BT::Adhesion, CellPicture::Kind, 4, 0, 4, true},
        TokenCase{"n1", BT::RotateRight, CellPicture::Kind, 16, 0, 0, false},
        TokenCase{"n2", BT::RotateLeft, CellPicture::Kind, 17, 0, 0, false},
        TokenCase{"z", BT::Unrivaled, CellPicture::Kind, 12, 0, 0, false},
        TokenCase{"}", BT::Needle, CellPicture::Kind, 24, 0, 0, false},
        TokenCase{"k", BT::Green, CellPicture::Kind, 1, 0, 0, false},
        // Numbers outside the picture lists are pulled into range rather than read past them.
        TokenCase{"b7", BT::ClearDrop, CellPicture::ClearDrop, 2, 0, 0, true},
        TokenCase{"d9", BT::HitBreak, CellPicture::HitBreak, 1, 2, 0, true},
        TokenCase{"cx", BT::ClearColor, CellPicture::ClearColor, 0, 0, 1, true}));

TEST(BoardGridTokens, UnknownOrOutOfRangeTokensAreLogged) {
  engine::LogCapture log;
  BoardGrid::DecodeToken("k", 6, Fixed(1));
  BoardGrid::DecodeToken("b7", 6, Fixed(1));
  EXPECT_GE(log.Count(engine::LogLevel::Warning), 2);
}

TEST(BoardGridTokens, RandomTokensDrawFromTheirRange) {
  std::vector<int> maxes;
  auto record = [&](int max) {
    maxes.push_back(max);
    return 1;
  };
  BoardGrid::DecodeToken("&", 6, record);
  BoardGrid::DecodeToken("&", BoardGrid::CycleRandomColourMax(6999), record);
  BoardGrid::DecodeToken("&", BoardGrid::CycleRandomColourMax(7000), record);
  BoardGrid::DecodeToken("&", BoardGrid::CycleRandomColourMax(15000), record);
  BoardGrid::DecodeToken("i", 4, record);  // a bare "i" or "l" always draws 1..5
  EXPECT_EQ(maxes, (std::vector<int>{6, 4, 5, 6, 6}));
}

TEST(BoardGridNeighbours, FollowTheFixedOrderAndStayOnTheBoard) {
  const auto odd = BoardGrid::Neighbours(3, 3, 11, 10);
  EXPECT_EQ(odd, (std::vector<BoardSlot>{{3, 2}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 3}}));
  const auto even = BoardGrid::Neighbours(3, 2, 11, 10);
  EXPECT_EQ(even, (std::vector<BoardSlot>{{2, 1}, {3, 1}, {4, 2}, {3, 3}, {2, 3}, {2, 2}}));
  // Corner of row 0: only what lies on the board; an odd row's last column is 9.
  EXPECT_EQ(BoardGrid::Neighbours(0, 0, 11, 10), (std::vector<BoardSlot>{{1, 0}, {0, 1}}));
  EXPECT_EQ(BoardGrid::Neighbours(10, 0, 11, 10), (std::vector<BoardSlot>{{9, 1}, {9, 0}}));
  EXPECT_EQ(BoardGrid::Neighbours(9, 1, 11, 2), (std::vector<BoardSlot>{{9, 0}, {10, 0}, {8, 1}}));
}

TEST(BoardGridGeometry, SlotsArePitchedAndOddRowsShifted) {
  const engine::Vector3 a = BoardGrid::SlotOffset(2, 3, false);
  EXPECT_FLOAT_EQ(a.x, 2 * 0.51f + 0.255f);
  EXPECT_FLOAT_EQ(a.y, -3 * 0.45f);
  const engine::Vector3 r = BoardGrid::SlotOffset(10, 10, true);
  EXPECT_NEAR(r.x, 10 * 0.51f - 2.55f, 1e-5f);
  EXPECT_NEAR(r.y, -10 * 0.45f + 2.25f, 1e-5f);
}

TEST(BoardGridDecode, AnOddRowWrittenElevenWideLosesItsLastToken) {
  const BoardLayout b = BoardGrid::Decode("1.1.1.1.1.1.1.1.1.1.1;2.2.2.2.2.2.2.2.2.2.c3", 0, 6, Fixed(1));
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_EQ(b.rows[0].size(), 11u);
  EXPECT_EQ(b.rows[1].size(), 10u);
  EXPECT_EQ(b.clearColorMax, 0) << "the dropped token is not read, whatever it is";
}

TEST(BoardGridDecode, RowsWithContentSetTheScrollCounts) {
  std::string map;
  for (int y = 0; y < 10; ++y) {
    if (y > 0) map += ";";
    const bool content = y >= 3 && y <= 7;
    map += content ? "0.0.1.0.0.0.0.0.0.0" : "0.0.0.0.0.0.0.0.0.0";
  }
  const BoardLayout b = BoardGrid::Decode(map, 0, 6, Fixed(1));
  EXPECT_EQ(b.mapSizeY, 10);
  EXPECT_EQ(b.positionCount, 8);
  EXPECT_EQ(b.moveActivePosition, 5);
}

TEST(BoardGridDecode, MultiSlotTargetsListTheirSubCellsInOrder) {
  // Row 1 (odd) holds b2 at x 2 and row 3 (odd) holds b3 at x 4; a b1 before them takes no index.
  const std::string map =
      "b1.1.1.1.1.1.1.1.1.1.1;"
      "1.1.b2.1.1.1.1.1.1.1;"
      "1.1.1.1.1.1.1.1.1.1.1;"
      "1.1.1.1.b3.1.1.1.1.1;"
      "1.1.1.1.1.1.1.1.1.1.1;"
      "1.j2.1.1.1.1.1.1.1.1";
  const BoardLayout b = BoardGrid::Decode(map, 0, 6, Fixed(1));
  ASSERT_EQ(b.clearDropBubbleSubList.size(), 2u);
  EXPECT_EQ(b.clearDropBubbleSubList[0], (std::vector<BoardSlot>{{3, 2}, {2, 2}}));
  EXPECT_EQ(b.clearDropBubbleSubList[1], (std::vector<BoardSlot>{{4, 2}, {5, 2}, {5, 3}, {5, 4}, {4, 4}, {3, 3}}));
  EXPECT_EQ(b.At(2, 1)->clearDropIndex, 0);
  EXPECT_EQ(b.At(4, 3)->clearDropIndex, 1);
  EXPECT_EQ(b.clearDropMax, 3);
  const CellSpec* sub = b.At(2, 2);
  EXPECT_TRUE(sub->clearDropSub);
  EXPECT_EQ(sub->kind, BT::Green) << "a sub-cell keeps its own kind";
  EXPECT_EQ(sub->hitPoint, 1);
  EXPECT_EQ(sub->colorSubType, 0);
  EXPECT_EQ(sub->picture, CellPicture::Hidden);
  EXPECT_TRUE(sub->transparent);
  ASSERT_EQ(b.clearGrowthBubbleList.size(), 1u);
  EXPECT_EQ(b.clearGrowthBubbleList[0], (BoardSlot{1, 5}));
  // The last row: the ring keeps only the slots above and beside.
  EXPECT_EQ(b.clearGrowthBubbleSubList[0], (std::vector<BoardSlot>{{1, 4}, {2, 4}, {2, 5}, {0, 5}}));
  EXPECT_TRUE(b.At(1, 5)->levitation);
  EXPECT_TRUE(b.At(2, 4)->clearGrowthSub);
  EXPECT_EQ(b.targetIcon, TargetIcon::Growth) << "the icon follows the last target token read";
}

TEST(BoardGridDecode, EmptyMapGivesAnEmptyBoardAndAnError) {
  engine::LogCapture log;
  const BoardLayout b = BoardGrid::Decode("", 0, 6, Fixed(1));
  EXPECT_TRUE(b.rows.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(BoardGridTargetText, LaterKindsOverwriteEarlierOnes) {
  EXPECT_EQ(BoardGrid::TargetText(0, 0, 0, 3, 0, 0, 0, 0), "0/3");
  EXPECT_EQ(BoardGrid::TargetText(1, 2, 0, 0, 0, 1, 0, 0), "0/1");
  EXPECT_EQ(BoardGrid::TargetText(0, 0, 0, 0, 0, 0, 0, 0), "");
}

}  // namespace
