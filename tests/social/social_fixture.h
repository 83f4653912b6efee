#pragma once
// The local game server in-process behind a small recording relay: the relay keeps every
// request as it came off the wire (method, path, Authorization header, body) and passes it
// on unchanged, or changed by the test, so the server's own checks still decide. The
// address table and the API base point at the relay; the browser is a fake.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/text_assets.h"
#include "engine/net/encoding.h"
#include "engine/platform/platform.h"
#include "engine/testing/runner.h"
#include "server/url.h"
#include "social/api_extenstions.h"
#include "social/tweet_thread.h"
#include "tests/devserver/in_process_server.h"
#include "tests/support/loopback_server.h"

namespace social_test {

using test_support::DecodeForm;
using test_support::Fields;

struct Wire {
  std::string method;
  std::string path;
  std::string authorization;
  std::string body;
  Fields fields;
  int status = 0;  // what the server answered
  std::string answer;
  std::int64_t frame = -1;  // the test's frame count when the request arrived
};

struct Canned {
  int status = 200;
  std::string body;
};

class Relay {
 public:
  // May change the Authorization header and the body before they go on.
  using Tamper = std::function<void(std::string& authorization, std::string& body)>;

  // `frames`, when given, is read as each request arrives (the test's frame count).
  explicit Relay(int serverPort, const std::atomic<std::int64_t>* frames = nullptr)
      : serverPort_(serverPort), frames_(frames) {
    http_.set_keep_alive_max_count(1);
    http_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Forward(req, res, {}); });
    // Read through the content reader, as the game server does: large bodies come whole.
    http_.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
      std::string body;
      reader([&](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
      });
      Forward(req, res, body);
    });
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Relay() {
    http_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void SetTamper(Tamper t) {
    std::lock_guard lock(mutex_);
    tamper_ = std::move(t);
  }
  // Answers requests to `path` itself instead of passing them on.
  void Answer(const std::string& path, Canned canned) {
    std::lock_guard lock(mutex_);
    canned_[path] = std::move(canned);
  }
  std::vector<Wire> Requests() const {
    std::lock_guard lock(mutex_);
    return wire_;
  }
  std::vector<Wire> RequestsTo(const std::string& path) const {
    std::vector<Wire> out;
    for (auto& w : Requests()) {
      if (w.path == path) out.push_back(w);
    }
    return out;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return wire_.size();
  }

 private:
  void Forward(const httplib::Request& req, httplib::Response& res, const std::string& received) {
    Wire w{req.method, req.path, req.get_header_value("Authorization"), received, DecodeForm(received), 0, {},
           frames_ != nullptr ? frames_->load() : -1};
    Tamper tamper;
    std::optional<Canned> canned;
    {
      std::lock_guard lock(mutex_);
      tamper = tamper_;
      if (auto it = canned_.find(req.path); it != canned_.end()) canned = it->second;
    }
    if (canned) {
      w.status = canned->status;
      w.answer = canned->body;
    } else {
      std::string authorization = w.authorization;
      std::string body = w.body;
      if (tamper) tamper(authorization, body);
      httplib::Client client("127.0.0.1", serverPort_);
      httplib::Headers headers{{"Host", req.get_header_value("Host")}};
      if (!authorization.empty()) headers.emplace("Authorization", authorization);
      auto result = client.Post(req.path, headers, body, "application/x-www-form-urlencoded");
      w.status = result ? result->status : 599;
      w.answer = result ? result->body : std::string();
    }
    {
      std::lock_guard lock(mutex_);
      wire_.push_back(w);
    }
    res.status = w.status;
    res.set_content(w.answer, "application/json");
  }

  int serverPort_;
  const std::atomic<std::int64_t>* frames_;
  int port_ = 0;
  httplib::Server http_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Wire> wire_;
  Tamper tamper_;
  std::map<std::string, Canned> canned_;
};

// An assets folder holding the game's own assets with a "Url" table pointing at `base`.
class PointedAssets {
 public:
  explicit PointedAssets(const std::string& base) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("purrvale-social-assets-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    previous_ = engine::Assets::Root();
    for (const auto& entry : std::filesystem::directory_iterator(previous_)) {
      if (entry.path().filename() == "Url.json") continue;
      std::filesystem::create_symlink(entry.path(), dir_ / entry.path().filename());
    }
    std::ofstream(dir_ / "Url.json") << R"({"_default": {"_android": {"_testMode": false, "_production": ")" << base
                                     << R"(", "_testing": ")" << base << R"("}}})";
    engine::Assets::SetRoot(dir_);
    Ovrix::Url::Unload();
  }
  ~PointedAssets() {
    engine::Assets::SetRoot(previous_);
    Ovrix::Url::Unload();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

struct Opened {
  std::string url;
  std::int64_t frame;
};

// The server, the relay, the addresses, a fake browser and a headless frame loop.
class SocialServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    server_ = std::make_unique<devserver::testing::InProcessServer>(
        std::string("social-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(server_->Start(&error)) << error;
    int port = std::stoi(server_->Base().substr(server_->Base().rfind(':') + 1));
    relay_ = std::make_unique<Relay>(port, &frames_);
    assets_ = std::make_unique<PointedAssets>(relay_->Base());
    Ovrix::Twitter::ApiExtenstions::SetBase(relay_->Base());
    run_ = std::make_unique<engine::testing::Runner>(RunOptions());
    // After the runner, which puts the platform back to its defaults.
    engine::Platform::SetUrlLauncher([this](const std::vector<std::string>& argv) {
      opened_.push_back({argv.size() > 1 ? argv[1] : std::string(), run_ ? run_->framesStepped() : -1});
      return true;
    });
  }
  void TearDown() override {
    run_.reset();
    engine::Platform::SetUrlLauncher(nullptr);
    Ovrix::Twitter::ApiExtenstions::SetBase("");
    assets_.reset();
    relay_.reset();
    server_.reset();
  }
  virtual engine::testing::RunnerOptions RunOptions() { return {}; }

  // One frame, then a little wait: the replies come on other threads.
  void StepOne() {
    run_->Step();
    frames_ = run_->framesStepped();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      StepOne();
    }
    return done();
  }

  // An access token and secret issued by the server, fetched without going through the relay.
  struct Issued {
    std::string consumerKey, consumerSecret, token, secret;
  };
  Issued IssueCredentials() {
    int port = std::stoi(server_->Base().substr(server_->Base().rfind(':') + 1));
    httplib::Client client("127.0.0.1", port);
    auto uri = client.Post("/TwitterAndroid/LoadAuthorizeUri", "", "application/x-www-form-urlencoded");
    EXPECT_TRUE(uri);
    auto rt = nlohmann::json::parse(uri->body)["request_token"].get<std::string>();
    auto access = client.Post("/TwitterAndroid/LoadAccessToken", "request_token=" + rt,
                              "application/x-www-form-urlencoded");
    EXPECT_TRUE(access);
    auto j = nlohmann::json::parse(access->body);
    return {j["consumerKey"], j["consumerSecret"], j["access_token"], j["access_token_secret"]};
  }

  std::unique_ptr<devserver::testing::InProcessServer> server_;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<PointedAssets> assets_;
  std::unique_ptr<engine::testing::Runner> run_;
  std::vector<Opened> opened_;
  std::atomic<std::int64_t> frames_{0};
};

}  // namespace social_test
