// The local server's own work per request, without the network: a play report stored,
// a ranking list read, a transfer password checked.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "devserver/api.h"
#include "engine/core/log.h"

namespace {

struct Bench {
  std::filesystem::path path;
  std::unique_ptr<devserver::Database> db;
  std::unique_ptr<devserver::Api> api;
  Bench() {
    engine::SetLogLevel(engine::LogLevel::Warning);  // keeps the request log off the terminal
    path = std::filesystem::temp_directory_path() / ("purrvale-bench-" + std::to_string(::getpid()) + ".sqlite3");
    std::filesystem::remove(path);
    db = std::make_unique<devserver::Database>(path.string());
    devserver::ServerConfig config;
    api = std::make_unique<devserver::Api>(*db, config, nullptr);
  }
  ~Bench() {
    api.reset();
    db.reset();
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
  }
  devserver::Response Post(const char* path, const std::string& body) {
    return api->Handle("POST", path, "", "application/x-www-form-urlencoded", body);
  }
};

void BM_PlayReport(benchmark::State& state) {
  Bench b;
  const std::string body =
      "generate_id=abc&version=12&level=3&result=0&score=4200&star=2&play_count=20&play_count_max=25"
      "&play_time=61&continue_count=0&plusball_count=0&item1=0&item2=1&item3=0&debug=0&sub_int=0"
      "&sub_string=&app_ver=1.0";
  for (auto _ : state) benchmark::DoNotOptimize(b.Post("/GameHistory/InsertGameNormal", body));
}
BENCHMARK(BM_PlayReport);

void BM_RankingList(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < 200; ++i) {
    b.Post("/Ranking/InsertRankingList",
           "generate_id=u" + std::to_string(i) + "&user_name=n&score=" + std::to_string(i * 7 % 1000));
  }
  for (auto _ : state) benchmark::DoNotOptimize(b.Post("/Ranking/GetRankingList", ""));
}
BENCHMARK(BM_RankingList);

// Dominated by the password hash, which is meant to be slow.
void BM_TransferPasswordCheck(benchmark::State& state) {
  Bench b;
  auto reg = b.Post("/Takeover/InsertData", "generateId=g&name=neko&password=pw&data=%7B%7D");
  auto uid = devserver::Json::parse(reg.body)["takeover"]["uid"].get<std::string>();
  for (auto _ : state) benchmark::DoNotOptimize(b.Post("/Takeover/CheckPassword", "uid=" + uid + "&password=pw"));
}
BENCHMARK(BM_TransferPasswordCheck)->Unit(benchmark::kMillisecond);

}  // namespace
