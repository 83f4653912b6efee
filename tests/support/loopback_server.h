#pragma once
// The tests' HTTP servers on loopback ports, in the test process: LoopbackServer serves the
// routes a test puts on it; RecordingServer records every request and answers as the test
// says (optionally holding requests to a path at a gate); ClosedPort is a port on which
// nothing listens. The local game server itself runs in-process through
// tests/devserver/in_process_server.h.

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/encoding.h"

namespace test_support {

// A cpp-httplib server on a free port of 127.0.0.1, served from a thread of its own.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Routes and settings go on this before Start.
  httplib::Server& http() { return http_; }

  // False when no port could be bound.
  bool Start() {
    port_ = http_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    for (int i = 0; i < 5000 && !http_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return http_.is_running();
  }
  void Stop() {
    http_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Base() + path; }

 private:
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
};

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

// Answers every GET and POST: the default Answer, one fixed answer, or a responder's.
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
    server_.http().set_keep_alive_max_count(1);
    server_.http().Get(".*", handler);
    server_.http().Post(".*", handler);
    server_.Start();
  }
  explicit RecordingServer(Answer fixed) : RecordingServer() { RespondWith(std::move(fixed)); }
  ~RecordingServer() { Stop(); }

  void Stop() {
    OpenAllGates();
    server_.Stop();
  }

  int Port() const { return server_.Port(); }
  std::string Base() const { return server_.Base(); }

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

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Received> received_;
  Responder responder_;
  std::map<std::string, bool> gates_;
  bool stopping_ = false;
  // Last, so it stops (and its handler threads end) before the members they use go.
  LoopbackServer server_;
};

// A port on which nothing listens (bound once, then released): connections are refused.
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
  ::close(fd);
  return port;
}

}  // namespace test_support
