// The whole start-up, from the loading scene to the title, against the local game server
// the game ships with, and against a server that is not running.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "foundation/main_manager_base.h"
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

// Accepts on a loopback port and answers every request with a status line and headers
// promising a body, then one byte every 100 ms: the transfer never stalls long enough
// for the transport to call it dead. Stops by itself after `maxSeconds`.
class TricklingServer {
 public:
  explicit TricklingServer(int maxSeconds = 20) : deadline_(Clock::now() + std::chrono::seconds(maxSeconds)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    accept_ = std::thread([this] { AcceptLoop(); });
  }
  ~TricklingServer() {
    stop_ = true;
    accept_.join();
    for (auto& t : connections_) t.join();
    ::close(listen_);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Accepted() const { return accepted_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool Over() const { return stop_ || Clock::now() > deadline_; }

  void AcceptLoop() {
    while (!Over() && connections_.size() < 8) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      ++accepted_;
      connections_.emplace_back([this, fd] { Trickle(fd); });
    }
  }

  void Trickle(int fd) {
    char buf[4096];
    (void)::recv(fd, buf, sizeof buf, 0);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n";
    (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    while (!Over()) {
      if (::send(fd, " ", 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(fd);
  }

  Clock::time_point deadline_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread accept_;
  std::vector<std::thread> connections_;
};

TEST(StartupWithLocalServer, ReachesTheTitleWhenTheSettingsReplyTrickles) {
  TricklingServer server;
  GameRun g(server.Base());
  engine::LogCapture log;
  g.run.LoadScene(0);
  // The game's limit is ten seconds; a second shows the same in less time.
  ASSERT_NE(MainManagerBase::_instance.get(), nullptr);
  MainManagerBase::_instance->stepRequestTimeLimit = 1.0f;
  // The reply would take hours to trickle in whole; the title comes within the frame budget.
  ASSERT_TRUE(RunToTitle(g, 20000));
  EXPECT_GE(server.Accepted(), 1);
  // Exactly as after a refused request.
  EXPECT_TRUE(log.Contains("【サーバーチェック】失敗2"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "www.error:"));
  // The limit belongs to the start-up: later requests have none of their own.
  EXPECT_EQ(engine::HttpClient::Default().settings().totalTimeoutMs, 0);
}

TEST(StartupWithLocalServer, ReachesTheTitleWhenTheSettingsReplyNestsTooDeeply) {
  // About 120 KB: a secret-looking member beside sixty thousand nested arrays.
  std::string deep = R"({"uid":1,"generalList":)";
  deep.append(60000, '[');
  deep.append(60000, ']');
  deep += "}";
  startup_test::FixedReplyServer server(deep);
  GameRun g("http://127.0.0.1:" + std::to_string(server.port()));
  engine::LogCapture log;
  g.run.LoadScene(0);
  ASSERT_TRUE(RunToTitle(g));
  EXPECT_TRUE(log.Contains("【サーバーチェック】失敗2"));
  EXPECT_TRUE(log.Contains("withheld"));
}

}  // namespace
