#include "stagedata/stage_data.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "foundation/debug_mode.h"
#include "foundation/game_statics.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_validator.h"

namespace {

// Keeps every test from seeing another's changes to the static tables.
class StageDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = StageData::StageResource;
    maps_ = StageData::MapResource;
    release_ = StageData::ReleaseStageMax;
    debug_ = GameController::DebugMode;
    // As the game does: the table reads the play scene's switch through the seam.
    SetDebugModeSource([] { return GameController::DebugMode; });
  }
  void TearDown() override {
    StageData::StageResource = records_;
    StageData::MapResource = maps_;
    StageData::ReleaseStageMax = release_;
    GameController::DebugMode = debug_;
    SetDebugModeSource(nullptr);
  }

 private:
  std::vector<std::string> records_, maps_;
  int release_ = 0;
  bool debug_ = false;
};

TEST_F(StageDataTest, CurrentStageHoldsItsInitialValuesBeforeAnyStageSet) {
  // Whatever ran before in this process, the reset puts the program's start values back.
  ASSERT_TRUE(StageData::StageSet(5));
  GameStatics::ResetAll();
  EXPECT_FALSE(StageData::MapGimmick.has_value());
  EXPECT_EQ(StageData::StageNum, 1);
  EXPECT_EQ(StageData::DeathMoves, 99999);
  EXPECT_EQ(StageData::ClearScore, 99999);
  EXPECT_EQ(StageData::CharacterType, 99999);
  EXPECT_EQ(StageData::StageType, 0);
  EXPECT_EQ(StageData::SkillMax, 0);
  EXPECT_EQ(StageData::Star2, 0);
  EXPECT_EQ(StageData::Star3, 0);
  EXPECT_EQ(StageData::Hall, "0,0,0,0,0,0");
  EXPECT_EQ(StageData::StageVersion, 12);
}

TEST_F(StageDataTest, TablesHaveTheirFixedSizes) {
  EXPECT_EQ(StageData::StageResource.size(), 2431u);
  EXPECT_EQ(StageData::MapResource.size(), 271u);
  EXPECT_EQ(StageData::StageResource[0], "");
  EXPECT_EQ(StageData::MapResource[0], "");
}

struct StageMaxCase {
  bool debug;
  int release;
  int expected;
};

class StageMaxTest : public StageDataTest, public ::testing::WithParamInterface<StageMaxCase> {};

TEST_P(StageMaxTest, CapsAtTheReleaseCountUnlessDebugging) {
  GameController::DebugMode = GetParam().debug;
  StageData::ReleaseStageMax = GetParam().release;
  EXPECT_EQ(StageData::StageMax(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StageMaxTest,
                         ::testing::Values(StageMaxCase{false, 270, 270}, StageMaxCase{true, 270, 270},
                                           StageMaxCase{false, 200, 200}, StageMaxCase{true, 200, 270},
                                           StageMaxCase{false, 300, 270}));

TEST_F(StageDataTest, StageSetReadsTheFixedRecords) {
  for (const auto& r : StageValidator::FixedRecords()) {
    SCOPED_TRACE(r.stage);
    ASSERT_TRUE(StageData::StageSet(r.stage));
    EXPECT_EQ(StageData::StageNum, r.stage);
    EXPECT_EQ(StageData::DeathMoves, r.deathMoves);
    EXPECT_EQ(StageData::ClearScore, r.clearScore);
    EXPECT_EQ(StageData::StageType, r.stageType);
    EXPECT_EQ(StageData::CharacterType, r.characterType);
    EXPECT_EQ(StageData::SkillMax, r.skillMax);
    EXPECT_EQ(StageData::Star2, r.star2);
    EXPECT_EQ(StageData::Star3, r.star3);
    EXPECT_EQ(StageData::Hall, "0");
  }
}

TEST_F(StageDataTest, LastStageReadsTheLastElementsOfTheTable) {
  StageData::StageResource[2430] = "0";
  StageData::StageResource[2429] = "27300";
  ASSERT_TRUE(StageData::StageSet(270));
  EXPECT_EQ(StageData::Star3, 27300);
  EXPECT_EQ(StageData::StageNum, 270);
}

TEST_F(StageDataTest, EveryStageSetsItsMapAndTheBoardKindTheStageSheetReads) {
  for (int n = 1; n <= StageData::StageMax(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(StageData::StageSet(n));
    ASSERT_TRUE(StageData::MapGimmick.has_value());
    EXPECT_EQ(*StageData::MapGimmick, StageData::MapResource[static_cast<size_t>(n)]);
    EXPECT_EQ(StageData::RecordStageType(n), StageData::StageType);
    EXPECT_EQ(StageData::StageType, StageValidator::IsRotating(n) ? 1 : 0);
  }
}

TEST_F(StageDataTest, StageOutsideTheTableIsRefusedAndLogged) {
  ASSERT_TRUE(StageData::StageSet(5));
  for (const int bad : {0, -1, 271, 100000}) {
    SCOPED_TRACE(bad);
    engine::LogCapture log;
    EXPECT_FALSE(StageData::StageSet(bad));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "StageSet"));
    EXPECT_EQ(StageData::StageNum, 5);
    EXPECT_EQ(*StageData::MapGimmick, StageData::MapResource[5]);
  }
}

TEST_F(StageDataTest, ReleaseCapAlsoBoundsStageSet) {
  StageData::ReleaseStageMax = 100;
  engine::LogCapture log;
  EXPECT_FALSE(StageData::StageSet(101));
  EXPECT_TRUE(StageData::StageSet(100));
}

TEST_F(StageDataTest, MalformedRecordIsLoggedAndLeavesTheCurrentStage) {
  ASSERT_TRUE(StageData::StageSet(2));
  StageData::StageResource[9 * 2 + 2] = "3O";  // stage 3's moves, with a letter O
  engine::LogCapture log;
  EXPECT_FALSE(StageData::StageSet(3));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a number"));
  EXPECT_EQ(StageData::StageNum, 2);
  EXPECT_EQ(StageData::DeathMoves, 24);
}

TEST_F(StageDataTest, TruncatedTableIsNeverReadPastItsEnd) {
  StageData::StageResource.resize(1 + 9 * 10 + 4);  // stage 11 cut short
  GameController::DebugMode = true;
  EXPECT_EQ(StageData::StageMax(), 10);
  engine::LogCapture log;
  EXPECT_FALSE(StageData::StageSet(11));
  EXPECT_FALSE(StageData::RecordStageType(12).has_value());
  EXPECT_TRUE(StageData::StageSet(10));
}

}  // namespace
