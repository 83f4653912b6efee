#include "stagedata/map_string.h"

#include <gtest/gtest.h>

#include "stagedata/stage_data.h"

namespace {

using BT = BubbleType;

struct TokenCase {
  const char* token;
  BT kind;
  int digit;
  bool fallback;
  bool randomColour;
  int target;
};

class TokenDecodeTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenDecodeTest, DecodesKindDigitAndFallback) {
  const auto& c = GetParam();
  const MapToken t = MapString::Decode(c.token);
  EXPECT_EQ(t.kind, c.kind);
  EXPECT_EQ(t.digit, c.digit);
  EXPECT_EQ(t.fallback, c.fallback);
  EXPECT_EQ(t.randomColour, c.randomColour);
  EXPECT_EQ(t.targetKind, c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenDecodeTest,
    ::testing::Values(TokenCase{"0", BT::None, 1, false, false, -1}, TokenCase{"1", BT::Green, 1, false, false, -1},
                      TokenCase{"5", BT::Blue, 1, false, false, -1}, TokenCase{"6", BT::LightBlue, 1, false, false, -1},
                      TokenCase{"7", BT::BreakRound, 1, false, false, -1},
                      TokenCase{"8", BT::BreakSideAll, 1, false, false, -1},
                      TokenCase{"9", BT::ChangeColorRound, 1, false, false, -1},
                      TokenCase{"@", BT::Green, 1, false, false, -1}, TokenCase{"a", BT::Rotate, 1, false, false, 2},
                      TokenCase{"b", BT::ClearDrop, 1, false, false, 1}, TokenCase{"b3", BT::ClearDrop, 3, false, false, 1},
                      TokenCase{"b4", BT::ClearDrop, 4, true, false, 1}, TokenCase{"c", BT::ClearColor, 1, false, false, 0},
                      TokenCase{"c5", BT::ClearColor, 5, false, false, 0}, TokenCase{"c9", BT::ClearColor, 9, true, false, 0},
                      TokenCase{"d2", BT::HitBreak, 2, false, false, -1}, TokenCase{"e3", BT::EnduranceAll, 3, true, false, -1},
                      TokenCase{"f", BT::Invisible, 1, false, false, -1}, TokenCase{"f4", BT::Invisible, 4, false, false, -1},
                      TokenCase{"g3", BT::EnduranceColor, 3, false, false, -1},
                      TokenCase{"h5", BT::EnduranceColor, 5, false, false, -1},
                      TokenCase{"i", BT::ChangeColorMyself, 1, false, true, -1},
                      TokenCase{"i3", BT::ChangeColorMyself, 3, false, false, -1},
                      TokenCase{"j2", BT::ClearGrowth, 2, false, false, 3}, TokenCase{"l", BT::Adhesion, 1, false, true, -1},
                      TokenCase{"l4", BT::Adhesion, 4, false, false, -1}, TokenCase{"n1", BT::RotateRight, 1, false, false, -1},
                      TokenCase{"n2", BT::RotateLeft, 2, false, false, -1}, TokenCase{"n5", BT::RotateLeft, 5, false, false, -1},
                      TokenCase{"n", BT::RotateLeft, 1, true, false, -1}, TokenCase{"}", BT::Needle, 1, false, false, -1},
                      TokenCase{"z", BT::Unrivaled, 1, false, false, -1}, TokenCase{"k", BT::Green, 1, true, false, -1},
                      TokenCase{"1x", BT::Green, 1, true, false, -1}, TokenCase{"7", BT::BreakRound, 1, false, false, -1},
                      TokenCase{"c12", BT::ClearColor, 1, true, false, 0}, TokenCase{"", BT::Green, 1, true, false, -1}));

TEST(MapStringTest, RandomPlainTokenIsMarked) {
  EXPECT_TRUE(MapString::Decode("&").randomPlain);
  EXPECT_FALSE(MapString::Decode("1").randomPlain);
}

TEST(MapStringTest, OddRowWithAFullRowOfCellsLosesItsLastCell) {
  const auto board = MapString::ReadBoard("1.2.3;1.2.3.4;5.5", 4);
  ASSERT_EQ(board.size(), 3u);
  EXPECT_EQ(board[0].size(), 3u);
  ASSERT_EQ(board[1].size(), 3u);
  EXPECT_EQ(board[1][2], "3");
  EXPECT_EQ(board[2].size(), 2u);
}

TEST(MapStringTest, EmptyRowsAndCellsAreKeptAsTheyAre) {
  EXPECT_EQ(MapString::SplitRows("1;;2").size(), 3u);
  EXPECT_EQ(MapString::SplitCells("").size(), 1u);
}

struct CoverCase {
  const char* token;
  int x, y, width, rows;
  std::vector<MapCell> expected;
};

class CoverTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverTest, CoversTheSlotsOnTheBoardOnly) {
  const auto& c = GetParam();
  const auto got = MapString::Covered(c.token, c.x, c.y, c.width, c.rows);
  ASSERT_EQ(got.size(), c.expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, c.expected[i].x) << i;
    EXPECT_EQ(got[i].y, c.expected[i].y) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CoverTest,
    ::testing::Values(
        // The drop targets of the stage-132 board.
        CoverCase{"b2", 4, 7, 11, 16, {{5, 8}, {4, 8}}},
        CoverCase{"b3", 4, 13, 11, 16, {{4, 12}, {5, 12}, {5, 13}, {5, 14}, {4, 14}, {3, 13}}},
        CoverCase{"b2", 4, 6, 11, 16, {{4, 7}, {3, 7}}},
        CoverCase{"b2", 4, 15, 11, 16, {}},  // last row: nothing below
        CoverCase{"b2", 0, 6, 11, 16, {{0, 7}}},
        CoverCase{"j1", 0, 0, 11, 5, {{1, 0}, {0, 1}}},  // corner: only two neighbours exist
        CoverCase{"j3", 10, 2, 11, 5, {{9, 1}, {9, 3}, {9, 2}}},
        CoverCase{"b1", 4, 4, 11, 16, {}}, CoverCase{"c1", 4, 4, 11, 16, {}}));

TEST(MapStringTest, ShippedMapsHoldNoFallbackToken) {
  for (size_t n = 1; n < StageData::MapResource.size(); ++n) {
    const int width = MapString::Width(*StageData::RecordStageType(static_cast<int>(n)));
    for (const auto& row : MapString::ReadBoard(StageData::MapResource[n], width)) {
      for (const auto token : row) ASSERT_FALSE(MapString::Decode(token).fallback) << "stage " << n << " " << token;
    }
  }
  for (const auto token : MapString::SplitCells(MapString::SplitRows(StageData::CycleResource)[0])) {
    EXPECT_TRUE(MapString::Decode(token).randomPlain);
  }
}

}  // namespace
