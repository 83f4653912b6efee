// The map's controller: numbering, the grid, the camera's size limits, its drag, pinch and
// wheel with their pan bounds, and worlds whose lines are not what they should be.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_select_data.h"
#include "tests/worldmap/map_fixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using map_fixture::MapTest;

// ---- numbering ----

struct NumberCase {
  int stage;
  int world;
  int sub;
};

class MapNumbering : public ::testing::TestWithParam<NumberCase> {
 protected:
  void SetUp() override { map_fixture::ResetStatics(); }
  void TearDown() override { map_fixture::ResetStatics(); }
};

// The built-in tables, before any world asset is read: every stage has its world.
TEST_P(MapNumbering, TurnsTheStagePlayedIntoItsWorldAndItsNumberThere) {
  GameController::StageNumber = GetParam().stage;
  EXPECT_EQ(StageSelectManager::WorldNumber(), GetParam().world);
  EXPECT_EQ(StageSelectManager::SubNumber(), GetParam().sub);
  EXPECT_EQ(StageSelectManager::GetSubNumber(GetParam().stage), GetParam().sub);
}
INSTANTIATE_TEST_SUITE_P(BuiltInWorlds, MapNumbering,
                         ::testing::Values(NumberCase{1, 1, 1}, NumberCase{80, 1, 80}, NumberCase{81, 2, 1},
                                           NumberCase{175, 2, 95}, NumberCase{176, 3, 1}, NumberCase{243, 3, 68},
                                           NumberCase{270, 3, 95}, NumberCase{271, 0, 0}));

TEST(MapNumberingLines, CountsAreReadFromTheLinesAtEveryCall) {
  map_fixture::ResetStatics();
  // Worlds of 80, 81 and 81 stages.
  auto world = [](int stages) {
    std::vector<std::string> lines = {"9,9,x,y,1"};
    for (int k = 1; k <= stages; ++k) lines.push_back(std::to_string(k) + ",1,1,0");
    return lines;
  };
  StageSelectData::stageData = {world(80), world(81), world(81)};
  for (const auto& [stage, w, sub] : std::vector<NumberCase>{{80, 1, 80}, {81, 2, 1}, {242, 3, 81}, {243, 0, 0}}) {
    GameController::StageNumber = stage;
    EXPECT_EQ(StageSelectManager::WorldNumber(), w) << stage;
    EXPECT_EQ(StageSelectManager::SubNumber(), sub) << stage;
  }
  map_fixture::ResetStatics();
}

// ---- grid and camera limits ----

// A world of `w` x `h` blocks, stage k on block k; `hiddenAt` blocks have no stage.
std::vector<std::string> GridWorld(int w, int h, std::vector<int> hiddenAt = {}) {
  std::vector<std::string> lines = {std::to_string(w) + "," + std::to_string(h) + ",Test,Test,1"};
  int stage = 1;
  for (int n = 0; n < w * h; ++n) {
    const bool hidden = std::find(hiddenAt.begin(), hiddenAt.end(), n) != hiddenAt.end();
    lines.push_back(hidden ? "0,1,0,0" : std::to_string(stage++) + ",1,1,0");
  }
  return lines;
}

class MapGrid : public MapTest {
 protected:
  // The map of one test world, with the controller's defaults for the camera's size.
  StageSelectManager* OpenWorld(std::vector<std::string> lines, Vector2 offset) {
    StageSelectData::stageData[0] = std::move(lines);
    StageSelectData::openStageData[0] = {};
    StageSelectManager* m = OpenMap(false);
    m->offset = offset;
    m->defaultX = 7.5f;
    m->defaultCamSize = 4.7f;
    run->Step();
    return m;
  }
};

TEST_F(MapGrid, PlacesEveryCellOnTheDiamondAndCentresTheGrid) {
  StageSelectManager* m = OpenWorld(GridWorld(9, 9), {1, 0.5f});
  ASSERT_EQ(m->blockList.size(), 81u);
  const Vector3 p = m->blockList[2 * 9 + 3]->transform().localPosition();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2.5f);
  EXPECT_FLOAT_EQ(p.z, -2.3f);
  const Vector3 parent = m->blockParent->transform().localPosition();
  EXPECT_FLOAT_EQ(parent.y, -4);
  EXPECT_FLOAT_EQ(parent.x, 0);
}

struct SpanCase {
  const char* name;
  int width;
  float offsetX;
  std::vector<int> hidden;
  float sizeMax;
  float cameraSize;
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class MapCameraSize : public MapGrid, public ::testing::WithParamInterface<SpanCase> {};

// Largest camera size = the reference size less what the active blocks' span falls short of
// the reference span; the start never goes below the smallest size.
TEST_P(MapCameraSize, FollowsTheSpanOfTheActiveBlocks) {
  const SpanCase& c = GetParam();
  StageSelectManager* m = OpenWorld(GridWorld(c.width, 1, c.hidden), {c.offsetX, 0.5f});
  EXPECT_NEAR(m->espandSizeMax, c.sizeMax, 1e-4f);
  EXPECT_NEAR(m->mainCamera->orthographicSize(), c.cameraSize, 1e-4f);
  EXPECT_EQ(m->blockList.size(), static_cast<size_t>(c.width)) << "hidden blocks are placed and counted";
}
INSTANTIATE_TEST_SUITE_P(
    Spans, MapCameraSize,
    ::testing::Values(
        // Columns step 1 right: a row of 11 spans 0..10 (x from j - i with i = 0).
        SpanCase{"TenWide", 11, 1, {}, 4.7f - (7.5f - 10), 7.2f},
        SpanCase{"FiveWide", 6, 1, {}, 2.2f, 2.5f},
        // The hidden last column does not widen the range.
        SpanCase{"HiddenEndDoesNotCount", 12, 1, {11}, 7.2f, 7.2f},
        // A world all left of 0 is measured up to 0.
        SpanCase{"LeftOfZero", 5, -1, {0}, 4.7f - (7.5f - 4), 2.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- camera control ----

class MapCamera : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    m = OpenMap();
    ASSERT_NE(m, nullptr);
    cam = m->mainCamera.get();
    ASSERT_GT(m->espandSizeMax, m->espandSizeMin);
  }
  Vector3 CamPos() const { return cam->transform().localPosition(); }
  // One frame of two fingers that were `from` apart a frame ago and are `to` apart now.
  void Pinch(float from, float to) {
    const Vector2 c{360, 700};
    input().TouchDown(1, c + Vector2{-from / 2, 0});
    input().TouchDown(2, c + Vector2{from / 2, 0});
    run->Step();
    input().TouchMove(1, c + Vector2{-to / 2, 0});
    input().TouchMove(2, c + Vector2{to / 2, 0});
    run->Step();
    input().TouchUp(1, c);
    input().TouchUp(2, c);
    run->Step();
  }
  // A drag of the mouse over the map by `by` screen pixels in `steps` frames.
  void Drag(Vector2 from, Vector2 by, int steps = 6) {
    input().Press(from);
    run->Step();
    for (int i = 1; i <= steps; ++i) {
      input().Move(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      run->Step();
    }
    input().Release(from + by);
    run->Step();
  }

  StageSelectManager* m = nullptr;
  engine::Camera* cam = nullptr;
};

TEST_F(MapCamera, StartsFullyZoomedOutAndHeldAtItsStart) {
  EXPECT_FLOAT_EQ(cam->orthographicSize(), m->espandSizeMax);
  const Vector3 start = m->cameraStartPos;
  Drag({360, 700}, {-200, 150});
  EXPECT_FLOAT_EQ(CamPos().x, start.x);
  EXPECT_FLOAT_EQ(CamPos().y, start.y);
}

TEST_F(MapCamera, SpreadingTwoFingersZoomsInByTheirDistanceButNeverPastTheLimits) {
  cam->orthographicSize(4.0f);
  Pinch(300, 400);
  EXPECT_NEAR(cam->orthographicSize(), 3.0f, 1e-4f) << "100 pixels of spread shrink the size by 1";
  Pinch(100, 700);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), m->espandSizeMin);
  Pinch(700, 10);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), m->espandSizeMax);
  EXPECT_EQ(CamPos().x, m->cameraStartPos.x) << "fully zoomed out, a pinch leaves the camera at its start";
}

TEST_F(MapCamera, ZoomedInADragKeepsTheMapUnderTheFingerWithinTheFlickRange) {
  cam->orthographicSize(m->espandSizeMin);
  const Vector2 from{360, 640};
  const Vector3 grabbed = cam->ScreenToWorldPoint(Vector3(from));
  Drag(from, {60, -40});
  const Vector3 under = cam->ScreenToWorldPoint(Vector3(from + Vector2{60, -40}));
  EXPECT_NEAR(under.x, grabbed.x, 1e-3f);
  EXPECT_NEAR(under.y, grabbed.y, 1e-3f);
  // A long drag ends at the edge of the flick range (k = 1 at the smallest size).
  Drag(from, {-2000, -3000}, 12);
  EXPECT_NEAR(CamPos().x, m->cameraStartPos.x + m->flickMax.x, 1e-4f);
  EXPECT_NEAR(CamPos().y, m->cameraStartPos.y + m->flickMax.y, 1e-4f);
  Drag(from, {4000, 6000}, 12);
  EXPECT_NEAR(CamPos().x, m->cameraStartPos.x + m->flickMin.x, 1e-4f);
  EXPECT_NEAR(CamPos().y, m->cameraStartPos.y + m->flickMin.y, 1e-4f);
}

TEST_F(MapCamera, HalfwayZoomedThePanRangeIsHalfTheFlickRange) {
  cam->orthographicSize((m->espandSizeMax + m->espandSizeMin) / 2);
  Drag({360, 640}, {-3000, -3000}, 12);
  EXPECT_NEAR(CamPos().x, m->cameraStartPos.x + m->flickMax.x / 2, 1e-3f);
  EXPECT_NEAR(CamPos().y, m->cameraStartPos.y + m->flickMax.y / 2, 1e-3f);
}

TEST_F(MapCamera, AZoomRangeOfNoWidthHoldsTheCameraAtItsStart) {
  m->espandSizeMin = m->espandSizeMax;
  cam->orthographicSize(m->espandSizeMax);
  cam->transform().localPosition(m->cameraStartPos + Vector3{1.5f, -0.8f, 0});
  m->ClampCamera();
  const Vector3 p = CamPos();
  EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
  EXPECT_FLOAT_EQ(p.x, m->cameraStartPos.x);
  EXPECT_FLOAT_EQ(p.y, m->cameraStartPos.y);
  Drag({360, 700}, {-120, 90});
  EXPECT_FLOAT_EQ(CamPos().x, m->cameraStartPos.x);
  EXPECT_FLOAT_EQ(CamPos().z, m->cameraStartPos.z);
}

TEST_F(MapCamera, TheWheelOverTheMapZoomsLikeAPinchAndOverTheSheetDoesNot) {
  const float start = cam->orthographicSize();
  input().Move({360, 700});
  input().Wheel({0, 2});
  run->Step();
  EXPECT_NEAR(cam->orthographicSize(), start - 2 * m->wheelPinchPixels * m->orthoZoomSpeed, 1e-4f);
  input().Wheel({0, -10});
  run->Step();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), m->espandSizeMax);

  m->OpenNomalStageDialog();
  run->Step();
  const engine::Transform* card = nullptr;
  for (const auto* t : m->normalStage->transform().children()) {
    if (t->gameObject().name() == "Card") card = t;
  }
  ASSERT_NE(card, nullptr);
  input().Move(ScreenOf(card->gameObject()));
  input().Wheel({0, 3});
  run->Step();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), m->espandSizeMax) << "the sheet takes the wheel";
}

// ---- worlds whose lines are not what they should be ----

TEST_F(MapGrid, ShortOrBrokenWorldLinesGiveHiddenBlocksAndAnErrorInsteadOfACrash) {
  engine::LogCapture log;
  StageSelectManager* m = OpenWorld({"3,2,Test,Test,1", "1,1,1,0", "two,1,1,0", "3,1,1,0"}, {0.5f, -0.36f});
  ASSERT_EQ(m->blockList.size(), 6u);
  EXPECT_FALSE(m->blockList[1]->gameObject().activeSelf()) << "the unreadable line";
  EXPECT_FALSE(m->blockList[3]->gameObject().activeSelf()) << "past the lines there are";
  EXPECT_TRUE(m->blockList[2]->gameObject().activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unreadable"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the rest are hidden"));
}

TEST_F(MapGrid, ASavedWorldPastTheTablesShowsTheFirstWorld) {
  engine::LogCapture log;
  SaveData::SelectWorld(7);
  StageSelectManager* m = OpenMap();
  EXPECT_EQ(SaveData::SelectWorld(), 0);
  EXPECT_EQ(m->blockList.size(), 81u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "does not exist"));
}

}  // namespace
