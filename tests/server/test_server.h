#pragma once
// Helpers shared by the client tests: a loopback HTTP server that records what it was
// sent and answers as the test says, an address table pointing at it, and a frame loop
// that steps until an exchange has come back.

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/text_assets.h"
#include "engine/net/encoding.h"
#include "engine/testing/runner.h"
#include "server/url.h"

namespace client_test {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Received {
  std::string method;
  std::string path;
  std::string body;
  Fields fields;  // the form as posted, in order, repeats kept
};

struct Answer {
  int status = 200;
  std::string body = R"({"eof":true,"error":"","serverDateTime":"2026/12/01 09:00:00"})";
};

inline Fields DecodeForm(const std::string& body) {
  Fields out;
  if (body.empty()) return out;
  std::size_t begin = 0;
  while (begin <= body.size()) {
    std::size_t amp = body.find('&', begin);
    if (amp == std::string::npos) amp = body.size();
    std::string pair = body.substr(begin, amp - begin);
    std::size_t eq = pair.find('=');
    std::string name = pair.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
    out.emplace_back(engine::PercentDecode(name).value_or("<bad>"), engine::PercentDecode(value).value_or("<bad>"));
    begin = amp + 1;
  }
  return out;
}

class RecordingServer {
 public:
  using Responder = std::function<Answer(const Received&)>;

  RecordingServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      Received r{req.method, req.path, req.body, DecodeForm(req.body)};
      Responder responder;
      {
        std::lock_guard lock(mutex_);
        received_.push_back(r);
        responder = responder_;
      }
      cv_.notify_all();
      WaitAtGate(r.path);
      Answer a = responder ? responder(r) : Answer{};
      res.status = a.status;
      res.set_content(a.body, "application/json");
    };
    // One request per connection: a kept-alive connection would hold up Stop() for the
    // server's keep-alive wait.
    http_.set_keep_alive_max_count(1);
    http_.Get(".*", handler);
    http_.Post(".*", handler);
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~RecordingServer() { Stop(); }

  void Stop() {
    OpenAllGates();
    http_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void Respond(Responder r) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(r);
  }
  void RespondWith(Answer a) {
    Respond([a](const Received&) { return a; });
  }

  // Requests to this path wait inside the server until the gate opens.
  void CloseGate(const std::string& path) {
    std::lock_guard lock(mutex_);
    gates_[path] = false;
  }
  void OpenGate(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      gates_[path] = true;
    }
    cv_.notify_all();
  }

  std::vector<Received> Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return received_.size();
  }

 private:
  void WaitAtGate(const std::string& path) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] {
      auto it = gates_.find(path);
      return stopping_ || it == gates_.end() || it->second;
    });
  }
  void OpenAllGates() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
  }

  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Received> received_;
  Responder responder_;
  std::map<std::string, bool> gates_;
  bool stopping_ = false;
};

// A port on which nothing listens (bound once, then released).
inline int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);  // never listened on: a connection is refused at once
  return port;
}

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
