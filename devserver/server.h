#pragma once
// The local game server over HTTP: bound to 127.0.0.1 only, every request handed to Api.

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devserver/api.h"
#include "devserver/config.h"
#include "devserver/database.h"

namespace devserver {

inline constexpr int kDefaultPort = 47310;

struct ServerOptions {
  int port = kDefaultPort;  // 0 picks a free port
  std::string dbPath;
  ServerConfig config;
  std::function<engine::TimePoint()> now;  // empty: engine::Clock::Now
  size_t maxBodyBytes = size_t{1} << 20;
};

class DevServer final {
 public:
  // Opens the database and makes its tables; throws std::runtime_error when it cannot.
  explicit DevServer(ServerOptions options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds and starts answering on a thread of its own; false (with a reason) when the
  // port cannot be had.
  bool Start(std::string* error);
  int Port() const { return port_; }
  bool Running() const { return http_.is_running(); }
  // Stops accepting, finishes the requests in hand and joins the thread. Safe to repeat.
  void Stop();

  Api& Operations() { return *api_; }
  Database& Db() { return *db_; }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);

  ServerOptions options_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Api> api_;
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace devserver
