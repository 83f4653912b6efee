#pragma once
// What a sweep's plays add up to, one table per world: how many stages each player
// clears, how much of its moves the strong player needs, its stars, and every play that
// froze, crashed or broke.

#include <string>
#include <vector>

#include "tools/autoplay/auto_player.h"

namespace autoplay {

struct PlayerSummary {
  int plays = 0;
  int cleared = 0;
  // Stages cleared on most of their seeds.
  int stagesCleared = 0;
  // Median over cleared plays of moves used / moves given.
  double medianShare = 0;
  // Cleared plays earning 1, 2 and 3 stars.
  int stars[4] = {0, 0, 0, 0};
  int freezes = 0, crashes = 0, broken = 0;
  // Plays and clears in each quarter of the world, first stages first.
  int quarterPlays[4] = {0, 0, 0, 0};
  int quarterCleared[4] = {0, 0, 0, 0};
};

struct WorldSummary {
  int world = 0;
  int firstStage = 0, lastStage = 0;
  int stages = 0;
  PlayerSummary strong, weak;
};

// `worldOf` maps a stage to its world (from 1); stages of world 0 are left out.
std::vector<WorldSummary> Summarise(const std::vector<PlayResult>& plays, int (*worldOf)(int));

// The tables as text, followed by one line per play that froze, crashed or broke.
std::string FormatTables(const std::vector<WorldSummary>& worlds, const std::vector<PlayResult>& plays);

}  // namespace autoplay
