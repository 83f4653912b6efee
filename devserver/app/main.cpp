// purrvale-server --port N --db PATH --config PATH
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "devserver/server.h"
#include "engine/core/log.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: purrvale-server [--port N] [--db PATH] [--config PATH]\n");
  return 2;
}

std::string DefaultConfigPath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "server_config.json";
  return (exe.parent_path() / "server_config.json").string();
}

}  // namespace

int main(int argc, char** argv) {
  devserver::ServerOptions options;
  options.dbPath = "purrvale-server.sqlite3";
  std::string configPath = DefaultConfigPath();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--port") {
      auto port = devserver::ParseInt32(value);
      if (!port || *port < 0 || *port > 65535) return Usage();
      options.port = *port;
    } else if (arg == "--db") {
      options.dbPath = value;
    } else if (arg == "--config") {
      configPath = value;
    } else {
      return Usage();
    }
  }

  std::string error;
  auto config = devserver::ServerConfig::Load(configPath, &error);
  if (!config) {
    engine::LogError("devserver: settings refused: " + error);
    return 1;
  }
  options.config = std::move(*config);

  // Every thread made from here on inherits the block, so only sigwait sees the signals.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    devserver::DevServer server(options);
    if (!server.Start(&error)) {
      engine::LogError("devserver: " + error);
      return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    while (server.Running()) {
      timespec wait{0, 200 * 1000 * 1000};
      int sig = sigtimedwait(&signals, nullptr, &wait);
      if (sig == SIGINT || sig == SIGTERM) {
        engine::LogInfo(std::string("devserver: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ", stopping");
        break;
      }
    }
    server.Stop();
  } catch (const std::exception& e) {
    engine::LogError(std::string("devserver: ") + e.what());
    return 1;
  }
  return 0;
}
