// The aim's and the flight's plain geometry: wall mirroring, wall crossings, the cell below a
// struck cell, the nearest empty slot, arming, the shot's wall bounce and the step clamp.
#include <gtest/gtest.h>

#include "puzzle/aim_path.h"

using engine::Vector2;
using engine::Vector3;

namespace {

struct MirrorCase {
  float in;
  float x;  // MirrorX
  float y;  // MirrorY
};

class AimPathMirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(AimPathMirror, PutsAPointBeyondAWallAtItsImageInside) {
  const MirrorCase& c = GetParam();
  EXPECT_NEAR(AimPath::MirrorX(c.in), c.x, 1e-5f);
  EXPECT_NEAR(AimPath::MirrorY(c.in), c.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Walls, AimPathMirror,
                         ::testing::Values(MirrorCase{0.0f, 0.0f, 0.0f}, MirrorCase{2.75f, 2.75f, 2.75f},
                                           MirrorCase{3.0f, 2.5f, 3.0f}, MirrorCase{-3.25f, -2.25f, -3.25f},
                                           MirrorCase{4.6f, 0.9f, 4.2f}, MirrorCase{-5.0f, -0.5f, -3.8f},
                                           // Only one mirroring: a point two widths out stays outside.
                                           MirrorCase{9.0f, -3.5f, -0.2f}));

TEST(AimPath, WallCrossingsLieOnTheLine) {
  const Vector2 from{0, -3.9f};
  const Vector2 through{-3.0f, 0.1f};
  const Vector2 contact = AimPath::CrossX(from, through, -AimPath::ContactX);
  EXPECT_FLOAT_EQ(contact.x, -2.85f);
  EXPECT_NEAR(contact.y, -3.9f + 4.0f * (2.85f / 3.0f), 1e-5f);
  const Vector2 top = AimPath::CrossY(from, through, 4.4f);
  EXPECT_FLOAT_EQ(top.y, 4.4f);
  EXPECT_NEAR(top.x, -3.0f * (8.3f / 4.0f), 1e-4f);
  // A line along the wanted one has no single crossing: the through point comes back.
  EXPECT_EQ(AimPath::CrossX({1, 0}, {1, 5}, 2.0f), (Vector2{1, 5}));
  EXPECT_EQ(AimPath::CrossY({0, 2}, {3, 2}, 4.4f), (Vector2{3, 2}));
}

struct SideCase {
  bool right;
  int xT, yT, mapSizeX;
  int column;
};

class AimPathSideRule : public ::testing::TestWithParam<SideCase> {};

TEST_P(AimPathSideRule, PicksTheCellBelowOnTheHitSide) {
  const SideCase& c = GetParam();
  EXPECT_EQ(AimPath::SideRuleColumn(c.right, c.xT, c.yT, c.mapSizeX), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AimPathSideRule,
    ::testing::Values(SideCase{true, 4, 1, 11, 5}, SideCase{false, 4, 1, 11, 4},    // odd row
                      SideCase{true, 4, 2, 11, 4}, SideCase{false, 4, 2, 11, 3},    // even row
                      SideCase{true, 10, 0, 11, 9},                                 // even row, right end
                      SideCase{false, 0, 0, 11, 0},                                 // even row, left end
                      SideCase{true, 9, 3, 11, 10}, SideCase{false, 0, 3, 11, 0},   // odd row ends
                      SideCase{true, 20, 4, 21, 19}, SideCase{true, 19, 4, 21, 19}  // rotating width
                      ));

std::vector<std::vector<AimPath::SlotView>> Grid(const std::vector<std::string>& rows) {
  // 'o' occupied, '.' empty; centres on a 1-unit grid, row y at height -y.
  std::vector<std::vector<AimPath::SlotView>> g;
  for (size_t y = 0; y < rows.size(); ++y) {
    g.emplace_back();
    for (size_t x = 0; x < rows[y].size(); ++x) {
      g.back().push_back({{static_cast<float>(x), -static_cast<float>(y)}, rows[y][x] == '.'});
    }
  }
  return g;
}

TEST(AimPath, NearestEmptyTakesTheStrictlyNearestAndBreaksTiesByReadingOrder) {
  const auto g = Grid({"ooooo", "o.o.o", "o...o"});
  // (2, -1) is an occupied slot with empty slots at distance 1 on its left, right and below:
  // the one met first in reading order wins.
  EXPECT_EQ(AimPath::NearestEmpty(g, {2, -1}), (BoardSlot{1, 1}));
  EXPECT_EQ(AimPath::NearestEmpty(g, {2.6f, -1.2f}), (BoardSlot{3, 1}));
  EXPECT_EQ(AimPath::NearestEmpty(g, {2, -2.4f}), (BoardSlot{2, 2}));
  // Far from everything, the nearest still wins; it is not required to touch the point.
  EXPECT_EQ(AimPath::NearestEmpty(g, {-20, 10}), (BoardSlot{1, 1}));
}

TEST(AimPath, NearestEmptyIsNoneOnAFullBoardOrBeyondTheSearchRange) {
  EXPECT_FALSE(AimPath::NearestEmpty(Grid({"ooo", "oo"}), {1, -1}).has_value());
  EXPECT_FALSE(AimPath::NearestEmpty(Grid({"o.o"}), {500, 0}).has_value());
}

struct ArmCase {
  float downY, mouseY, shooterY;
  bool pullBack, armed;
};

class AimPathArming : public ::testing::TestWithParam<ArmCase> {};

TEST_P(AimPathArming, ArmsOnlyBeyondThreeTenthsOnTheAimedSide) {
  const ArmCase& c = GetParam();
  const bool pull = AimPath::PullBack(c.downY, c.shooterY);
  EXPECT_EQ(pull, c.pullBack);
  EXPECT_EQ(AimPath::Armed(pull, c.mouseY, c.shooterY), c.armed);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, AimPathArming,
                         ::testing::Values(ArmCase{1, 0.3f, 0, false, false}, ArmCase{1, 0.31f, 0, false, true},
                                           ArmCase{1, -0.5f, 0, false, false},  // dragged below: not armed
                                           ArmCase{0.1f, -0.31f, 0, true, true},  // 0.1 above still pulls
                                           ArmCase{0.11f, 0.5f, 0, false, true},
                                           ArmCase{-1, -0.3f, 0, true, false}, ArmCase{-1, -0.35f, 0, true, true},
                                           ArmCase{-1, 1, 0, true, false}));

struct BounceCase {
  Vector3 pos, vel;
  bool rotating;
  Vector3 wantPos, wantVel;
  int met;
};

class AimPathBounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(AimPathBounce, PutsTheShotBackOnTheWallWithItsSpeedAcrossReversed) {
  const BounceCase& c = GetParam();
  Vector3 p = c.pos;
  Vector3 v = c.vel;
  EXPECT_EQ(AimPath::ReflectShot(p, v, c.rotating), c.met);
  EXPECT_EQ(p, c.wantPos);
  EXPECT_EQ(v, c.wantVel);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, AimPathBounce,
    ::testing::Values(
        // Crossed x = 2.75 by 0.3 in one frame: back at exactly 2.75, y and its speed kept.
        BounceCase{{3.05f, 1.2f, 0}, {6, 13, 0}, false, {2.75f, 1.2f, 0}, {-6, 13, 0}, 1},
        BounceCase{{-2.9f, 0, 0}, {-6, 13, 0}, false, {-2.75f, 0, 0}, {6, 13, 0}, 1},
        BounceCase{{2.75f, 0, 0}, {6, 13, 0}, false, {2.75f, 0, 0}, {6, 13, 0}, 0},
        // Only the rotating board has a top wall.
        BounceCase{{0, 4.6f, 0}, {1, 14, 0}, false, {0, 4.6f, 0}, {1, 14, 0}, 0},
        BounceCase{{0, 4.6f, 0}, {1, 14, 0}, true, {0, 4.4f, 0}, {1, -14, 0}, 1},
        BounceCase{{-3, -4.5f, 0}, {-1, -14, 0}, true, {-2.75f, -4.4f, 0}, {1, 14, 0}, 2}));

TEST(AimPath, StepClampPullsBackOnlyLongStepsBetweenTheWalls) {
  // A 0.5 step is cut by 0.42 of itself.
  const Vector3 back = AimPath::StepClamp({0, 1.5f, 0}, {0, 1, 0});
  EXPECT_NEAR(back.y, 1.5f - 0.21f, 1e-5f);
  EXPECT_EQ(AimPath::StepClamp({0, 1.3f, 0}, {0, 1, 0}), (Vector3{0, 1.3f, 0}));
  // On the wall the step is left alone.
  EXPECT_EQ(AimPath::StepClamp({2.75f, 1.5f, 0}, {2.4f, 1, 0}), (Vector3{2.75f, 1.5f, 0}));
}

}  // namespace
