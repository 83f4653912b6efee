#include "foundation/game_statics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "foundation/language.h"
#include "foundation/main_manager.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_data.h"
#include "worldmap/general_controller.h"

namespace {

// The registry is the program's own; the owners added here are emptied again at the end.
class GameStaticsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* owner : {"test-late", "test-throws", "test-after"}) GameStatics::Register(owner, nullptr);
  }
};

TEST_F(GameStaticsTest, EveryLinkedLibraryHasItsResetInTheFoldersOrder) {
  std::vector<std::string> owners = GameStatics::Owners();
  std::vector<std::string> libraries;
  for (const std::string& o : owners) {
    if (o.rfind("test-", 0) != 0) libraries.push_back(o);
  }
  EXPECT_EQ(libraries, (std::vector<std::string>{"foundation", "stagedata", "server", "puzzle", "worldmap"}));
}

TEST_F(GameStaticsTest, OneCallPutsEveryLibrarysStaticsBack) {
  Language::NowLanguage = Language::LANGUAGE::English;
  SoundManager::NowBgmName = "BGM_Game";
  StageData::StageNum = 17;
  StageData::MapGimmick = "gimmick";
  StageData::ReleaseStageMax = 3;
  GameController::StageNumber = 42;
  GameController::CycleMode = true;
  GameController::CycleStageNum = 7;
  GeneralController::GeneralChecked = true;

  GameStatics::ResetAll();

  EXPECT_EQ(Language::NowLanguage, Language::LANGUAGE::Japanese);
  EXPECT_EQ(SoundManager::NowBgmName, "");
  EXPECT_EQ(StageData::StageNum, 1);
  EXPECT_FALSE(StageData::MapGimmick.has_value());
  EXPECT_EQ(StageData::ReleaseStageMax, 270);
  EXPECT_EQ(GameController::StageNumber, 1);
  EXPECT_FALSE(GameController::CycleMode);
  EXPECT_EQ(GameController::CycleStageNum, -1);
  EXPECT_FALSE(GeneralController::GeneralChecked);
}

TEST_F(GameStaticsTest, AFailingResetIsLoggedAndTheOthersStillRun) {
  engine::LogCapture logs;
  std::string ran;
  GameStatics::Register("test-throws", [&] {
    ran += "throws ";
    throw std::runtime_error("boom");
  });
  GameStatics::Register("test-after", [&] { ran += "after "; });
  // The same owner again replaces its reset instead of adding a second one.
  GameStatics::Register("test-late", [&] { ran += "first "; });
  GameStatics::Register("test-late", [&] { ran += "late "; });
  GameController::StageNumber = 9;

  GameStatics::ResetAll();

  // Owners outside the folders' list run after them, in the order they first registered.
  for (const char* part : {"throws ", "after ", "late "}) EXPECT_NE(ran.find(part), std::string::npos) << part;
  EXPECT_EQ(ran.find("first "), std::string::npos);
  EXPECT_EQ(ran.size(), std::string("throws after late ").size());
  EXPECT_EQ(GameController::StageNumber, 1);
  EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "the reset of test-throws failed: boom"));
}

}  // namespace
