// The local server's whole request path without the socket: dispatch, form reading,
// every operation against a database in memory, the reply and its log line.
//
// Input: method, path, content type and body, parted by NUL bytes.
#include <memory>
#include <string>

#include "devserver/api.h"
#include "devserver/config.h"
#include "devserver/database.h"
#include "engine/core/clock.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Server {
  Server() : db(":memory:") {
    std::string error;
    // Few hash rounds: the fuzzer should spend its time on the request path.
    auto parsed = devserver::ServerConfig::Parse(R"({
      "rankingListMax": 3, "passwordHashIterations": 2,
      "general": [{"id": 4, "int1": 1, "string1": "a", "string2": "https://example.invalid/", "string3": "A"}],
      "incentives": [{"id": 4, "spot": 2, "interval": 0, "title": "New", "start": "2024/01/01 00:00:00"}],
      "presents": [{"id": 10, "itemId": 1, "count": 50, "title": "D", "description": "50", "start": "2024/1/1 0:00:00"}],
      "twitter": {"authorizeUri": "https://social.example/authorize", "consumerKey": "ck", "consumerSecret": "cs"}
    })",
        &error);
    if (!parsed) __builtin_trap();
    config = *parsed;
    const engine::TimePoint now = *engine::DateText::Parse("2026/12/27 12:00:00");
    api = std::make_unique<devserver::Api>(db, config, [now] { return now; });
  }
  devserver::Database db;
  devserver::ServerConfig config;
  std::unique_ptr<devserver::Api> api;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  static Server server;
  std::string_view rest = fuzz::Text(data, size);
  const std::string_view method = fuzz::Take(rest, '\0');
  std::string_view target = fuzz::Take(rest, '\0');
  const std::string_view type = fuzz::Take(rest, '\0');
  const std::string_view body = rest;
  const std::size_t q = target.find('?');
  const std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
  const std::string_view path = target.substr(0, q);
  const devserver::Response r = server.api->Handle(method, path, query, type, body);
  if (r.status < 200 || r.status > 599 || r.body.empty()) __builtin_trap();
  return 0;
}
