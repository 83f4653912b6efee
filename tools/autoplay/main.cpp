// autoplay: plays stages through the real play scene, headless.
//   autoplay --stage N [--seeds K] [--player strong|weak|both] [--wide]
//       plays stage N with seeds 1..K (default 3) and prints one line a play
//   autoplay --sweep [--stages A-B] [--seeds K] [--jobs J] [--wide] [--out FILE]
//       plays every stage, one process per stage (at most J at once, never more than the
//       machine's processors), writes the lines to FILE and prints a table per world
//       --strict: exit 3 when a play froze, crashed or broke
//   autoplay --table FILE
//       prints the tables of a sweep's lines
// --wide gives every stage a wide move budget and stops at the clear drop: it measures what
// a stage needs rather than how it plays with its own moves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "stagedata/csv_to_stage_data.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_data.h"
#include "tools/autoplay/auto_player.h"
#include "tools/autoplay/sweep_table.h"

namespace {

// A child that takes longer than this for its stage is stopped and its plays count as frozen.
constexpr int kChildSeconds = 600;

int WorldOf(int stage) {
  StageSelectData data;
  return data.GetWorldNum(stage);
}

// A budget wide enough for a stage to show what it needs, the same for every stage so the
// measurement does not depend on the moves the table gives now.
constexpr int kWideMoves = 50;

std::vector<autoplay::Strength> Players(const std::string& which) {
  if (which == "strong") return {autoplay::Strength::Strong};
  if (which == "weak") return {autoplay::Strength::Weak};
  return {autoplay::Strength::Strong, autoplay::Strength::Weak};
}

int PlayOne(int stage, int seeds, const std::string& players, bool wide) {
  for (int seed = 1; seed <= seeds; ++seed) {
    for (const auto strength : Players(players)) {
      autoplay::PlayOptions o;
      o.stage = stage;
      o.seed = static_cast<std::uint64_t>(seed);
      o.strength = strength;
      if (wide) {
        o.movesGiven = kWideMoves;
        o.stopAtClearDrop = true;
      }
      std::cout << autoplay::FormatLine(autoplay::Play(o)) << std::endl;
    }
  }
  return 0;
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
  int stage = 0;
  std::string out;
  std::chrono::steady_clock::time_point started;
  bool killed = false;
};

// The lines a child printed, and stand-ins for the plays it never finished.
std::vector<autoplay::PlayResult> Collect(const Child& c, int status, int seeds, const std::string& players) {
  std::vector<autoplay::PlayResult> got;
  std::istringstream in(c.out);
  std::string line;
  while (std::getline(in, line)) {
    if (auto r = autoplay::ParseLine(line)) got.push_back(*r);
  }
  std::string why;
  autoplay::Outcome missing = autoplay::Outcome::Crash;
  if (c.killed) {
    missing = autoplay::Outcome::Freeze;
    why = "stopped after " + std::to_string(kChildSeconds) + " s";
  } else if (WIFSIGNALED(status)) {
    why = std::string("killed by signal ") + strsignal(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    why = "exit status " + std::to_string(WEXITSTATUS(status));
  } else {
    why = "ended without its line";
  }
  for (int seed = 1; seed <= seeds; ++seed) {
    for (const auto strength : Players(players)) {
      const bool have = std::any_of(got.begin(), got.end(), [&](const autoplay::PlayResult& r) {
        return r.seed == static_cast<std::uint64_t>(seed) && r.strength == strength;
      });
      if (have) continue;
      autoplay::PlayResult r;
      r.stage = c.stage;
      r.seed = static_cast<std::uint64_t>(seed);
      r.strength = strength;
      r.outcome = missing;
      r.problem = why;
      got.push_back(r);
    }
  }
  return got;
}

int Sweep(const std::string& self, int first, int last, int seeds, int jobs, const std::string& players, bool wide,
          bool strict, const std::string& outPath) {
  const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::clamp(jobs <= 0 ? cpus : jobs, 1, cpus);
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<autoplay::PlayResult> results;
  std::vector<Child> running;
  int next = first;
  while (next <= last || !running.empty()) {
    while (next <= last && static_cast<int>(running.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) {
        std::perror("pipe");
        return 1;
      }
      const std::string stage = std::to_string(next), seedText = std::to_string(seeds);
      const pid_t pid = fork();
      if (pid < 0) {
        std::perror("fork");
        return 1;
      }
      if (pid == 0) {
        dup2(fds[1], 1);
        // The plays' logs (the play reports find no server here) would bury the table.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<const char*> args = {self.c_str(), "--stage", stage.c_str(), "--seeds", seedText.c_str(),
                                         "--player", players.c_str()};
        if (wide) args.push_back("--wide");
        args.push_back(nullptr);
        execv(self.c_str(), const_cast<char* const*>(args.data()));
        _exit(127);
      }
      close(fds[1]);
      Child c;
      c.pid = pid;
      c.fd = fds[0];
      c.stage = next++;
      c.started = std::chrono::steady_clock::now();
      running.push_back(std::move(c));
    }
    std::vector<pollfd> pfds;
    for (const Child& c : running) pfds.push_back({c.fd, POLLIN, 0});
    poll(pfds.data(), pfds.size(), 500);
    for (size_t i = 0; i < running.size();) {
      Child& c = running[i];
      bool closed = false;
      if (pfds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t n = read(c.fd, buf, sizeof buf);
        if (n > 0) c.out.append(buf, static_cast<size_t>(n));
        else closed = true;
      }
      if (!closed && !c.killed &&
          std::chrono::steady_clock::now() - c.started > std::chrono::seconds(kChildSeconds)) {
        kill(c.pid, SIGKILL);
        c.killed = true;
      }
      if (!closed) {
        ++i;
        continue;
      }
      close(c.fd);
      int status = 0;
      waitpid(c.pid, &status, 0);
      auto got = Collect(c, status, seeds, players);
      results.insert(results.end(), got.begin(), got.end());
      // pfds is indexed like running: keep them in step.
      pfds.erase(pfds.begin() + static_cast<long>(i));
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::sort(results.begin(), results.end(), [](const autoplay::PlayResult& a, const autoplay::PlayResult& b) {
    if (a.stage != b.stage) return a.stage < b.stage;
    if (a.seed != b.seed) return a.seed < b.seed;
    return a.strength < b.strength;
  });
  if (!outPath.empty()) {
    std::ofstream out(outPath, std::ios::trunc);
    out << autoplay::HeaderLine() << "\n";
    for (const auto& r : results) out << autoplay::FormatLine(r) << "\n";
    if (!out) {
      std::cerr << "cannot write " << outPath << "\n";
      return 1;
    }
  }
  std::cout << autoplay::FormatTables(autoplay::Summarise(results, WorldOf), results);
  char line[160];
  std::snprintf(line, sizeof line, "%zu plays of %d stages in %.1f s with %d processes\n", results.size(),
                last - first + 1, seconds, jobs);
  std::cout << line;
  const bool bad = std::any_of(results.begin(), results.end(), [](const autoplay::PlayResult& r) {
    return r.outcome == autoplay::Outcome::Freeze || r.outcome == autoplay::Outcome::Crash ||
           r.outcome == autoplay::Outcome::Broken;
  });
  return bad && strict ? 3 : 0;
}

int Table(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 1;
  }
  std::vector<autoplay::PlayResult> results;
  std::string line;
  while (std::getline(in, line)) {
    if (auto r = autoplay::ParseLine(line)) results.push_back(*r);
  }
  std::cout << autoplay::FormatTables(autoplay::Summarise(results, WorldOf), results);
  return 0;
}

int Usage() {
  std::cerr << "usage: autoplay --stage N [--seeds K] [--player strong|weak|both] [--wide]\n"
               "       autoplay --sweep [--stages A-B] [--seeds K] [--jobs J] [--player P] [--wide] [--strict] [--out FILE]\n"
               "       autoplay --table FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int stage = 0, seeds = 3, jobs = 0, first = 1, last = StageData::StageMax();
  bool sweep = false, wide = false, strict = false;
  std::string players = "both", outPath, table;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--stage" && more) stage = std::atoi(argv[++i]);
    else if (a == "--seeds" && more) seeds = std::atoi(argv[++i]);
    else if (a == "--player" && more) players = argv[++i];
    else if (a == "--jobs" && more) jobs = std::atoi(argv[++i]);
    else if (a == "--out" && more) outPath = argv[++i];
    else if (a == "--table" && more) table = argv[++i];
    else if (a == "--wide") wide = true;
    else if (a == "--sweep") sweep = true;
    else if (a == "--strict") strict = true;
    else if (a == "--stages" && more) {
      const std::string r = argv[++i];
      const auto dash = r.find('-');
      first = std::atoi(r.substr(0, dash).c_str());
      last = dash == std::string::npos ? first : std::atoi(r.substr(dash + 1).c_str());
    } else {
      return Usage();
    }
  }
  if (players != "strong" && players != "weak" && players != "both") return Usage();
  // The worlds as the game reads them from its assets, for the tables.
  CSVToStageData::LoadWorlds();
  if (!table.empty()) return Table(table);
  // The plays' own log lines would bury the results.
  engine::SetLogLevel(engine::LogLevel::Error);
  if (sweep) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    first = std::max(first, 1);
    last = std::min(last, StageData::StageMax());
    if (first > last || seeds < 1) return Usage();
    return Sweep(self, first, last, seeds, jobs, players, wide, strict, outPath);
  }
  if (stage < 1 || stage > StageData::StageMax() || seeds < 1) return Usage();
  return PlayOne(stage, seeds, players, wide);
}
