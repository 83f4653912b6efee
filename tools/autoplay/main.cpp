// autoplay: plays stages through the real play scene, headless.
//   autoplay --stage N [--seeds K] [--player strong|weak|both] [--wide]
//       plays stage N with seeds 1..K (default 3) and prints one line a play
//   autoplay --sweep [--stages A-B] [--seeds K] [--jobs J] [--wide] [--out FILE]
//       plays every stage in J worker processes (default and at most the machine's
//       processors) that take one stage at a time, writes the lines to FILE and prints a
//       table per world; a stage whose worker dies is flagged and the others still play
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
// A worker's line after the plays of a stage.
constexpr const char* kDone = "done ";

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

// Plays the stages named on stdin, one a line, and ends each stage's lines with a
// "done N" line: a worker of the sweep, paying the start-up (the sound pool's synthesis
// above all) once for many stages.
int Serve(int seeds, const std::string& players, bool wide) {
  std::string line;
  while (std::getline(std::cin, line)) {
    const int stage = std::atoi(line.c_str());
    if (stage >= 1 && stage <= StageData::StageMax()) PlayOne(stage, seeds, players, wide);
    std::cout << kDone << stage << std::endl;
  }
  return 0;
}

struct Worker {
  pid_t pid = -1;
  int in = -1;   // stage numbers to the worker
  int out = -1;  // its lines back
  int stage = 0;  // the stage it plays now, 0 when idle
  std::string buffer;  // what it printed since its last whole line
  std::string lines;   // the lines of the stage it plays now
  std::chrono::steady_clock::time_point started;
  bool killed = false;
};

// The lines a worker printed for its stage, and stand-ins for the plays it never finished:
// frozen when it was stopped for taking too long, crashed when it died.
std::vector<autoplay::PlayResult> Collect(const Worker& w, int status, bool ended, int seeds,
                                          const std::string& players) {
  std::vector<autoplay::PlayResult> got;
  std::istringstream in(w.lines);
  std::string line;
  while (std::getline(in, line)) {
    if (auto r = autoplay::ParseLine(line)) got.push_back(*r);
  }
  std::string why;
  autoplay::Outcome missing = autoplay::Outcome::Crash;
  if (w.killed) {
    missing = autoplay::Outcome::Freeze;
    why = "stopped after " + std::to_string(kChildSeconds) + " s";
  } else if (ended && WIFSIGNALED(status)) {
    why = std::string("killed by signal ") + strsignal(WTERMSIG(status));
  } else if (ended && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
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
      r.stage = w.stage;
      r.seed = static_cast<std::uint64_t>(seed);
      r.strength = strength;
      r.outcome = missing;
      r.problem = why;
      got.push_back(r);
    }
  }
  return got;
}

bool Spawn(const std::string& self, int seeds, const std::string& players, bool wide, Worker& w) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return false;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }
  const std::string seedText = std::to_string(seeds);
  const pid_t pid = fork();
  if (pid < 0) {
    for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // The plays' logs (the play reports find no server here) would bury the table.
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
    for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    std::vector<const char*> args = {self.c_str(), "--serve", "--seeds", seedText.c_str(), "--player", players.c_str()};
    if (wide) args.push_back("--wide");
    args.push_back(nullptr);
    execv(self.c_str(), const_cast<char* const*>(args.data()));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  // A worker that dies must not take the sweep with it when its stdin is written.
  fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
  fcntl(fromChild[0], F_SETFD, FD_CLOEXEC);
  w = Worker{};
  w.pid = pid;
  w.in = toChild[1];
  w.out = fromChild[0];
  return true;
}

bool Assign(Worker& w, int stage) {
  const std::string text = std::to_string(stage) + "\n";
  w.stage = stage;
  w.lines.clear();
  w.started = std::chrono::steady_clock::now();
  return write(w.in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int Sweep(const std::string& self, int first, int last, int seeds, int jobs, const std::string& players, bool wide,
          bool strict, const std::string& outPath) {
  const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::clamp(jobs <= 0 ? cpus : jobs, 1, std::min(cpus, last - first + 1));
  // A worker that died leaves a pipe without a reader: its write fails instead of stopping us.
  signal(SIGPIPE, SIG_IGN);
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<autoplay::PlayResult> results;
  std::vector<Worker> workers;
  // The later worlds' stages take longer: they go first, so that the sweep does not end on
  // a long stage played alone.
  int next = last;
  while (next >= first || !workers.empty()) {
    // Every idle worker gets the next stage; workers are started while stages wait.
    while (next >= first) {
      auto idle = std::find_if(workers.begin(), workers.end(), [](const Worker& w) { return w.stage == 0; });
      if (idle == workers.end()) {
        if (static_cast<int>(workers.size()) >= jobs) break;
        Worker w;
        if (!Spawn(self, seeds, players, wide, w)) {
          std::perror("autoplay: starting a worker");
          if (workers.empty()) return 1;
          break;
        }
        workers.push_back(std::move(w));
        idle = workers.end() - 1;
      }
      // A failed write means the worker is gone: its end is read below and the stage flagged.
      Assign(*idle, next--);
    }
    if (next < first) {
      // Nothing left to give: idle workers are let go.
      for (Worker& w : workers) {
        if (w.stage == 0 && w.in >= 0) {
          close(w.in);
          w.in = -1;
        }
      }
    }
    std::vector<pollfd> pfds;
    for (const Worker& w : workers) pfds.push_back({w.out, POLLIN, 0});
    poll(pfds.data(), pfds.size(), 500);
    for (size_t i = 0; i < workers.size();) {
      Worker& w = workers[i];
      bool closed = false;
      if (pfds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t n = read(w.out, buf, sizeof buf);
        if (n > 0) w.buffer.append(buf, static_cast<size_t>(n));
        else closed = true;
      }
      for (size_t eol; (eol = w.buffer.find('\n')) != std::string::npos;) {
        const std::string line = w.buffer.substr(0, eol);
        w.buffer.erase(0, eol + 1);
        if (line.rfind(kDone, 0) == 0) {
          if (w.stage != 0) {
            auto got = Collect(w, 0, false, seeds, players);
            results.insert(results.end(), got.begin(), got.end());
          }
          w.stage = 0;
          w.lines.clear();
        } else {
          w.lines += line + "\n";
        }
      }
      if (!closed && !w.killed && w.stage != 0 &&
          std::chrono::steady_clock::now() - w.started > std::chrono::seconds(kChildSeconds)) {
        kill(w.pid, SIGKILL);
        w.killed = true;
      }
      if (!closed) {
        ++i;
        continue;
      }
      if (w.in >= 0) close(w.in);
      close(w.out);
      int status = 0;
      waitpid(w.pid, &status, 0);
      // Its stage (if it had one) is flagged; the stages after it go to the other workers.
      if (w.stage != 0) {
        w.lines += w.buffer;
        auto got = Collect(w, status, true, seeds, players);
        results.insert(results.end(), got.begin(), got.end());
      }
      // pfds is indexed like workers: keep them in step.
      pfds.erase(pfds.begin() + static_cast<long>(i));
      workers.erase(workers.begin() + static_cast<long>(i));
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
  bool sweep = false, wide = false, strict = false, serve = false;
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
    else if (a == "--serve") serve = true;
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
  if (serve) return Serve(seeds, players, wide);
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
