#pragma once
// The local game server running in the test's own process on a free loopback port, with
// the settings file the game ships with and its database in a fresh temporary folder.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "devserver/config.h"
#include "devserver/server.h"

namespace devserver::testing {

class InProcessServer final {
 public:
  // `name` tells this test's temporary folder apart from the others'.
  explicit InProcessServer(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("purrvale-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~InProcessServer() {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

  // Reads the shipped settings and starts listening; false with `error` told otherwise.
  bool Start(std::string* error) {
    std::ifstream in(std::filesystem::path(PURRVALE_SOURCE_ASSETS) / "../devserver/config/server_config.json");
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto config = ServerConfig::Parse(json, error);
    if (!config) return false;
    ServerOptions options;
    options.port = 0;
    options.dbPath = (dir_ / "server.sqlite3").string();
    options.config = *config;
    server_ = std::make_unique<DevServer>(std::move(options));
    return server_->Start(error);
  }

  void Stop() {
    if (server_) server_->Stop();
  }

  // The base address the client's address table points at.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_ ? server_->Port() : 0); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<DevServer> server_;
};

}  // namespace devserver::testing
