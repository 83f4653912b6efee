#pragma once
// Helpers shared by the client tests: the loopback recording server (tests/support), an
// address table pointing at it, and a frame loop that steps until an exchange has come back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "engine/assets/text_assets.h"
#include "engine/testing/runner.h"
#include "server/url.h"
#include "tests/support/loopback_server.h"

namespace client_test {

using test_support::Answer;
using test_support::ClosedPort;
using test_support::DecodeForm;
using test_support::Fields;
using test_support::Received;
using test_support::RecordingServer;

// Points the "Url" asset at `base` (every service on the default entry) for the life of
// the object, in an assets folder of its own.
class UrlTable {
 public:
  explicit UrlTable(const std::string& base) : UrlTable(DefaultOnly(base), true) {}
  UrlTable(const std::string& json, bool /*raw*/) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("purrvale-client-assets-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    previous_ = engine::Assets::Root();
    Write(json);
    engine::Assets::SetRoot(dir_);
    Ovrix::Url::Unload();
  }
  ~UrlTable() {
    engine::Assets::SetRoot(previous_);
    Ovrix::Url::Unload();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& json) { std::ofstream(dir_ / "Url.json") << json; }
  static std::string DefaultOnly(const std::string& base) {
    return R"({"_default":{"_android":{"_testMode":false,"_production":")" + base + R"(","_testing":""}}})";
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// Steps frames until `done` holds. The frames do not wait for the network, so the loop
// gives the loopback server a moment between frames; the bound only keeps a broken test
// from hanging.
inline bool StepUntilDone(engine::testing::Runner& run, const std::function<bool()>& done, int maxFrames = 5000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    run.Step();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Waits (without stepping) until the server has seen `count` requests.
inline bool WaitForRequests(const RecordingServer& server, std::size_t count) {
  for (int i = 0; i < 5000 && server.Count() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server.Count() >= count;
}

}  // namespace client_test
