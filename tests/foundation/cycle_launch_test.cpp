// The developer's launch option onto the cycle board: the command line that asks for it,
// and the normal start-up followed by a paid cycle game in the play scene.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cycle_launch.h"
#include "app/launch_options.h"
#include "foundation/save_data.h"
#include "foundation/ticket_stock.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "startup_fixture.h"

namespace {

using startup_test::GameRun;

struct ArgsCase {
  const char* label;
  std::vector<const char*> args;
  bool ok;
  bool cycle;
  int frames;
};

class LaunchOptionsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(LaunchOptionsTest, ReadsTheCommandLine) {
  const ArgsCase& c = GetParam();
  std::vector<const char*> argv{"purrvale"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  std::ostringstream err;
  const auto o = ParseLaunchOptions(static_cast<int>(argv.size()), argv.data(), nullptr, err);
  ASSERT_EQ(o.has_value(), c.ok) << err.str();
  if (!c.ok) {
    EXPECT_FALSE(err.str().empty());
    return;
  }
  EXPECT_EQ(o->cycle, c.cycle);
  EXPECT_EQ(o->frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LaunchOptionsTest,
    ::testing::Values(ArgsCase{"Nothing", {}, true, false, 0}, ArgsCase{"Cycle", {"--cycle"}, true, true, 0},
                      ArgsCase{"CycleWithAScreenshot", {"--cycle", "--frames", "300", "--screenshot", "a.png"}, true,
                               true, 300},
                      ArgsCase{"Misspelt", {"--cycel"}, false, false, 0},
                      ArgsCase{"ScreenshotWithoutFrames", {"--cycle", "--screenshot", "a.png"}, false, false, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LaunchOptionsTest, HelpListsEveryOption) {
  const char* argv[] = {"purrvale", "--help"};
  std::ostringstream err;
  const auto o = ParseLaunchOptions(2, argv, nullptr, err);
  ASSERT_TRUE(o.has_value());
  EXPECT_TRUE(o->help);
  for (const char* option : {"--frames", "--screenshot", "--timing", "--cycle", "--help"}) {
    EXPECT_NE(std::string(LaunchUsage()).find(option), std::string::npos) << option;
  }
}

// The start-up against a dead server, then the title, then the play scene: paid as the
// cycle dialog pays (a ticket when one is held, else two lives, else nothing starts).
struct PayCase {
  const char* label;
  int tickets, lives;
  bool starts;
  int ticketsAfter, livesAfter;
};

class CycleLaunchTest : public ::testing::TestWithParam<PayCase> {
 protected:
  void TearDown() override {
    GameController::CycleMode = false;
    GameController::ClearFlg = GameController::GameOverFlg = GameController::EndFlg = false;
    CyclePaymentFlags::useTicket = CyclePaymentFlags::notTicketLife = false;
  }
};

TEST_P(CycleLaunchTest, AfterTheStartUpOpensThePlaySceneOnTheCycleBoard) {
  const PayCase& c = GetParam();
  GameRun g(startup_test::DeadServer());
  // The real play scene this time; the map stays empty.
  g.run.SetScenes(GameSetup::Scenes()
                      .Set(SceneName::StageSelect, startup_test::EmptyScene)
                      .Set(SceneList::CreateWorldData, startup_test::EmptyScene)
                      .Entries());
  SaveData::Ticket(c.tickets);
  SaveData::Life(c.lives);
  GameController::StageNumber = 7;
  CycleLaunch launch;
  g.run.LoadScene(0);
  ASSERT_TRUE(g.run.StepUntil(1200, [&] { return launch.Step(); }));
  EXPECT_EQ(GameRun::ActiveScene(), "Title");  // not before the start-up is through

  if (!c.starts) {
    g.run.Step(120);
    EXPECT_EQ(GameRun::ActiveScene(), "Title");
    EXPECT_FALSE(GameController::CycleMode);
  } else {
    ASSERT_TRUE(g.run.StepUntil(600, [] { return GameRun::ActiveScene() == "Game" && !GameRun::ChangeRunning(); }));
    EXPECT_TRUE(GameController::CycleMode);
    EXPECT_EQ(GameController::StageNumber, 1);
    GameController* gc = GameSceneController();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->pots.size(), 5u);
    for (const auto& on : gc->CycleGameObjOn) {
      ASSERT_NE(on.get(), nullptr);
      EXPECT_TRUE(on->activeSelf());
    }
    EXPECT_EQ(SaveData::CyclePlayCount(), 1);
    // The play scene's own retry pays the next game the same way.
    EXPECT_EQ(CyclePaymentFlags::useTicket, c.tickets > 0);
  }
  EXPECT_EQ(SaveData::Ticket(), c.ticketsAfter);
  EXPECT_EQ(SaveData::Life(), c.livesAfter);
}

INSTANTIATE_TEST_SUITE_P(Payments, CycleLaunchTest,
                         ::testing::Values(PayCase{"ATicket", 1, 5, true, 0, 5},
                                           PayCase{"TwoLivesWithoutATicket", 0, 2, true, 0, 0},
                                           PayCase{"NothingPays", 0, 1, false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
