// The server client under load: frames keep stepping while many requests are in flight
// against the local game server in this process. The frame with 200 requests waiting
// should cost about what an idle frame costs, since a request only asks its exchange once
// per frame and the transfers move inside one non-blocking poll.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "devserver/server.h"
#include "engine/assets/text_assets.h"
#include "engine/core/log.h"
#include "engine/testing/runner.h"
#include "server/general.h"
#include "server/url.h"
#include "tests/puzzle/game_fixture.h"

namespace {

constexpr const char* kConfig = R"({
  "general": [
    {"id": 4, "int1": 1, "string1": "A●B", "string2": "https://a.example●https://b.example", "string3": "A●B"},
    {"id": 6, "int1": 300, "int2": 300, "int3": 1800}
  ]
})";

// The local server on a free port, with the address table pointed at it.
class LocalServer {
 public:
  LocalServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "purrvale-bench-client-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    std::string error;
    auto config = devserver::ServerConfig::Parse(kConfig, &error);
    if (!config) return;
    devserver::ServerOptions options;
    options.port = 0;
    options.dbPath = (dir_ / "server.sqlite3").string();
    options.config = *config;
    server_ = std::make_unique<devserver::DevServer>(std::move(options));
    if (!server_->Start(&error)) {
      server_.reset();
      return;
    }
    std::ofstream(dir_ / "Url.json") << R"({"_default":{"_android":{"_production":"http://127.0.0.1:)"
                                      << server_->Port() << R"("}}})";
    previousRoot_ = engine::Assets::Root();
    engine::Assets::SetRoot(dir_);
    Ovrix::Url::Unload();
  }
  ~LocalServer() {
    if (server_) server_->Stop();
    server_.reset();
    if (!previousRoot_.empty()) engine::Assets::SetRoot(previousRoot_);
    Ovrix::Url::Unload();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return server_ != nullptr; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previousRoot_;
  std::unique_ptr<devserver::DevServer> server_;
};

struct InFlight {
  int started = 0;
  int answered = 0;
  int records = 0;
  int pending() const { return started - answered; }
  void Send(int n) {
    for (int i = 0; i < n; ++i) {
      ++started;
      Ovrix::General().GetGeneralList([this](std::optional<Ovrix::GeneralJson> reply) {
        ++answered;
        if (reply && reply->generalList) ++records;
      });
    }
  }
};

// A frame of the play scene (stage 1, waiting for the first shot) with nothing to ask the
// server: the base the frames with requests in flight compare with.
void BM_FrameIdle(benchmark::State& state) {
  engine::SetLogLevel(engine::LogLevel::Warning);
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1);
  run->Step(120);
  for (auto _ : state) run->Step();
  engine::SetLogLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMicrosecond);

// A frame while `range(0)` requests are kept waiting: each answered one is replaced at
// once (outside the timed part), so the load stays constant.
void BM_FrameWithRequestsInFlight(benchmark::State& state) {
  const int load = static_cast<int>(state.range(0));
  engine::SetLogLevel(engine::LogLevel::Warning);
  LocalServer server;
  if (!server.ok()) {
    state.SkipWithError("the local server could not start");
    return;
  }
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1);
  run->Step(120);
  InFlight flight;
  flight.Send(load);
  run->Step();
  for (auto _ : state) {
    state.PauseTiming();
    if (flight.pending() < load) flight.Send(load - flight.pending());
    state.ResumeTiming();
    run->Step();
  }
  state.counters["answered/s"] = benchmark::Counter(flight.answered, benchmark::Counter::kIsRate);
  state.counters["in_flight"] = flight.pending();
  state.counters["bad_replies"] = flight.answered - flight.records;
  engine::SetLogLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_FrameWithRequestsInFlight)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 200 requests started in one frame, stepped at the game's 60 frames a second until every
// callback ran: how many frames and how long the burst takes end to end. (Unpaced, the
// loop would spin and poll the transfers far more often than a real frame loop does.)
void BM_Burst200UntilAllAnswered(benchmark::State& state) {
  engine::SetLogLevel(engine::LogLevel::Warning);
  LocalServer server;
  if (!server.ok()) {
    state.SkipWithError("the local server could not start");
    return;
  }
  engine::testing::Runner run;
  std::int64_t frames = 0;
  int bad = 0;
  for (auto _ : state) {
    InFlight flight;
    flight.Send(200);
    auto next = std::chrono::steady_clock::now();
    while (flight.pending() > 0) {
      run.Step();
      ++frames;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    bad += flight.answered - flight.records;
  }
  state.counters["frames_per_burst"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["bad_replies"] = bad;
  engine::SetLogLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_Burst200UntilAllAnswered)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
