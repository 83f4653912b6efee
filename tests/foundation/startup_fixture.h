#pragma once
// Shared set-up of the start-up, scene-change and texts tests: a headless run with the
// game's build list, the effect templates, and the statics those features keep between
// runs put back to their start values.

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/assets/text_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "app/game_setup.h"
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
#include "worldmap/general_controller.h"

namespace startup_test {

inline void ResetStatics() { GameStatics::ResetAll(); }

// A loopback port on which nothing listens: connections are refused at once.
inline int DeadPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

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
class FixedReplyServer {
 public:
  explicit FixedReplyServer(std::string body) : body_(std::move(body)) {
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FixedReplyServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  std::string body_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

inline void EmptyScene() {}

// A run with the game's build list: the real start-up and title, empty scenes after them.
class GameRun {
 public:
  explicit GameRun(const std::string& base_url) : assets_(base_url) {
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
