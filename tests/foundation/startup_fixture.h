#pragma once
// Shared set-up of the start-up, scene-change and texts tests: a headless run with the
// game's build list, the effect templates, and the statics those features keep between
// runs put back to their start values.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/game_setup.h"
#include "engine/assets/text_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/testing/runner.h"
#include "foundation/debug_mode.h"
#include "foundation/font_manager.h"
#include "foundation/game_statics.h"
#include "foundation/language.h"
#include "foundation/localization.h"
#include "foundation/main_manager.h"
#include "foundation/scene_change.h"
#include "foundation/scene_loader.h"
#include "puzzle/game_controller.h"
#include "server/url.h"
#include "tests/support/loopback_server.h"
#include "worldmap/general_controller.h"

namespace startup_test {

inline void ResetStatics() { GameStatics::ResetAll(); }

// A loopback port on which nothing listens: connections are refused at once.
inline int DeadPort() { return test_support::ClosedPort(); }

// An assets folder holding the game's own assets and a "Url" table pointing every service
// at `base`.
class TestAssets {
 public:
  explicit TestAssets(const std::string& base) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("purrvale-startup-assets-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    previous_ = engine::Assets::Root();
    for (const auto& entry : std::filesystem::directory_iterator(previous_)) {
      if (entry.path().filename() == "Url.json") continue;
      std::filesystem::create_symlink(entry.path(), dir_ / entry.path().filename());
    }
    std::ofstream(dir_ / "Url.json")
        << R"({"_default":{"_android":{"_testMode":false,"_production":")" << base
        << R"(","_testing":""},"_editor":{"_testMode":false,"_production":")" << base
        << R"(","_testing":""}}})";
    engine::Assets::SetRoot(dir_);
    Ovrix::Url::Unload();
  }
  ~TestAssets() {
    engine::Assets::SetRoot(previous_);
    Ovrix::Url::Unload();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestAssets(const TestAssets&) = delete;
  TestAssets& operator=(const TestAssets&) = delete;

 private:
  std::filesystem::path dir_, previous_;
};

// Answers every request with one fixed body, on a free loopback port.
class FixedReplyServer : public test_support::RecordingServer {
 public:
  explicit FixedReplyServer(std::string body) : RecordingServer(test_support::Answer{200, std::move(body)}) {}
  int port() const { return Port(); }
};

inline void EmptyScene() {}

// A run with the game's build list: the real start-up and title, empty scenes after them.
class GameRun {
 public:
  explicit GameRun(const std::string& base_url, engine::testing::RunnerOptions options = {})
      : assets_(base_url), run(options) {
    ResetStatics();
    // As the game does, with the scenes after the title left empty.
    GameSetup::InstallSeams();
    SceneChange::RegisterEffectPrefabs();
    run.SetScenes(GameSetup::Scenes()
                      .Set(SceneName::Game, EmptyScene)
                      .Set(SceneName::StageSelect, EmptyScene)
                      .Set(SceneList::CreateWorldData, EmptyScene)
                      .Entries());
  }
  ~GameRun() {
    ResetStatics();
    SetDebugModeSource(nullptr);
    MainManager::SetInitializeSteps(nullptr);
  }

  static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }
  static bool ChangeRunning() {
    ::SceneLoaderThread* host = SceneLoader::sceneLoaderThread.get();
    return host != nullptr && host->IsActive();
  }

 private:
  TestAssets assets_;

 public:
  engine::testing::Runner run;
};

inline std::string DeadServer() { return "http://127.0.0.1:" + std::to_string(DeadPort()); }

}  // namespace startup_test
