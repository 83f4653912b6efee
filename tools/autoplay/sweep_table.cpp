#include "tools/autoplay/sweep_table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace autoplay {

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Percent(int part, int whole) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3.0f%%", whole > 0 ? 100.0 * part / whole : 0.0);
  return buf;
}

}  // namespace

std::vector<WorldSummary> Summarise(const std::vector<PlayResult>& plays, int (*worldOf)(int)) {
  std::map<int, WorldSummary> worlds;
  // stage -> player -> (plays, clears)
  std::map<int, std::map<Strength, std::pair<int, int>>> perStage;
  std::map<int, std::map<Strength, std::vector<double>>> shares;
  for (const PlayResult& r : plays) {
    const int w = worldOf(r.stage);
    if (w <= 0) continue;
    WorldSummary& ws = worlds[w];
    ws.world = w;
    ws.firstStage = ws.firstStage == 0 ? r.stage : std::min(ws.firstStage, r.stage);
    ws.lastStage = std::max(ws.lastStage, r.stage);
    PlayerSummary& p = r.strength == Strength::Strong ? ws.strong : ws.weak;
    ++p.plays;
    auto& counts = perStage[r.stage][r.strength];
    ++counts.first;
    switch (r.outcome) {
      case Outcome::Clear:
        ++p.cleared;
        ++counts.second;
        if (r.stars >= 1 && r.stars <= 3) ++p.stars[r.stars];
        if (r.movesGiven > 0) shares[w][r.strength].push_back(static_cast<double>(r.movesUsed) / r.movesGiven);
        break;
      case Outcome::Freeze: ++p.freezes; break;
      case Outcome::Crash: ++p.crashes; break;
      case Outcome::Broken: ++p.broken; break;
      case Outcome::Fail: break;
    }
  }
  for (const auto& [stage, byPlayer] : perStage) {
    WorldSummary& ws = worlds[worldOf(stage)];
    ++ws.stages;
    for (const auto& [strength, counts] : byPlayer) {
      PlayerSummary& p = strength == Strength::Strong ? ws.strong : ws.weak;
      if (2 * counts.second > counts.first) ++p.stagesCleared;
    }
  }
  for (const PlayResult& r : plays) {
    const int w = worldOf(r.stage);
    if (w <= 0) continue;
    WorldSummary& ws = worlds[w];
    PlayerSummary& p = r.strength == Strength::Strong ? ws.strong : ws.weak;
    const int span = ws.lastStage - ws.firstStage + 1;
    const int q = std::clamp(4 * (r.stage - ws.firstStage) / std::max(1, span), 0, 3);
    ++p.quarterPlays[q];
    if (r.outcome == Outcome::Clear) ++p.quarterCleared[q];
  }
  std::vector<WorldSummary> out;
  for (auto& [w, ws] : worlds) {
    ws.strong.medianShare = Median(shares[w][Strength::Strong]);
    ws.weak.medianShare = Median(shares[w][Strength::Weak]);
    out.push_back(ws);
  }
  return out;
}

std::string FormatTables(const std::vector<WorldSummary>& worlds, const std::vector<PlayResult>& plays) {
  std::ostringstream os;
  for (const WorldSummary& ws : worlds) {
    os << "world " << ws.world << ": stages " << ws.firstStage << "-" << ws.lastStage << " (" << ws.stages << ")\n";
    os << "  player  plays  cleared      stages cleared  used/given  1 star  2 stars  3 stars  freeze  crash  broken\n";
    for (const auto* p : {&ws.strong, &ws.weak}) {
      if (p->plays == 0) continue;
      char line[256];
      const int clears = p->cleared;
      std::snprintf(line, sizeof line, "  %-6s  %5d  %5d %s  %5d %s      %5.2f     %s   %s     %s     %5d  %5d  %6d\n",
                    p == &ws.strong ? "strong" : "weak", p->plays, p->cleared, Percent(p->cleared, p->plays).c_str(),
                    p->stagesCleared, Percent(p->stagesCleared, ws.stages).c_str(), p->medianShare,
                    Percent(p->stars[1], clears).c_str(), Percent(p->stars[2], clears).c_str(),
                    Percent(p->stars[3], clears).c_str(), p->freezes, p->crashes, p->broken);
      os << line;
    }
    os << "  cleared by quarter of the world:";
    for (const auto* p : {&ws.strong, &ws.weak}) {
      if (p->plays == 0) continue;
      os << "  " << (p == &ws.strong ? "strong" : "weak");
      for (int q = 0; q < 4; ++q) os << " " << Percent(p->quarterCleared[q], p->quarterPlays[q]);
    }
    os << "\n";
  }
  bool header = false;
  for (const PlayResult& r : plays) {
    if (r.outcome != Outcome::Freeze && r.outcome != Outcome::Crash && r.outcome != Outcome::Broken) continue;
    if (!header) {
      os << "plays that froze, crashed or broke:\n";
      header = true;
    }
    os << "  stage " << r.stage << " seed " << r.seed << " " << ToString(r.strength) << ": " << ToString(r.outcome)
       << (r.problem.empty() ? "" : " (" + r.problem + ")") << "\n";
  }
  if (!header) os << "no play froze, crashed or broke\n";
  return os.str();
}

}  // namespace autoplay
