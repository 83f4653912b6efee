// The whole start-up, from the loading scene to the title, against the local game server
// the game ships with, and against a server that is not running.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "tests/foundation/startup_fixture.h"
#include "worldmap/general_controller.h"
#include "worldmap/server_save.h"

#ifdef PURRVALE_WITH_DEVSERVER
#include "tests/devserver/in_process_server.h"
#endif

namespace {

using startup_test::GameRun;

// Steps until the title is the active scene and no change is running; the HTTP reply
// arrives on the server's thread, so give it a moment between frames.
bool RunToTitle(GameRun& g, int max_frames = 3000) {
  for (int i = 0; i < max_frames; ++i) {
    if (GameRun::ActiveScene() == "Title" && !GameRun::ChangeRunning()) return true;
    g.run.Step();
    if (!GeneralController::GeneralChecked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

#ifdef PURRVALE_WITH_DEVSERVER
TEST(StartupWithLocalServer, ReachesTheTitleWithTheServersSettingsApplied) {
  devserver::testing::InProcessServer server("startup-server");
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  GameRun g(server.Base());
  engine::LogCapture log;
  g.run.LoadScene(0);
  ASSERT_TRUE(RunToTitle(g));
  EXPECT_TRUE(GeneralController::GeneralChecked);
  EXPECT_TRUE(log.Contains("【サーバーチェック】成功"));
  EXPECT_FALSE(log.Contains("失敗"));
  // Setting id 4 of the shipped settings file: the exit dialog's link.
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 1);
  EXPECT_FALSE(ServerSave::ServerButtonUrlString2().empty());
  server.Stop();
}
#endif

TEST(StartupWithLocalServer, ReachesTheTitleAfterAFailedRequestWhenTheServerIsDown) {
  GameRun g(startup_test::DeadServer());
  engine::LogCapture log;
  g.run.LoadScene(0);
  ASSERT_TRUE(RunToTitle(g));
  EXPECT_TRUE(GeneralController::GeneralChecked);
  EXPECT_TRUE(log.Contains("【サーバーチェック】失敗2"));
  EXPECT_EQ(ServerSave::ServerUrlButtonUse2(), 0) << "nothing stored from a failed request";
}

}  // namespace
