#pragma once
// The cycle board's rules that need no scene: the row timer's schedule and the choice of
// the gimmick a new pair of rows carries.

#include <vector>

namespace CycleBoard {

// The row timer's tunables (the scene may override them).
struct TimerSettings {
  float addTimeMax = 12;   // first interval, and again after a continue
  float addTimeMin = 4;    // shortest interval
  float splitCount = 8;    // steps from the first interval to the shortest
  float stepTime = 20;     // running time between two shortenings
};

// The row timer's running values.
struct TimerState {
  float addTime = 12;      // current interval
  float addTimer = 0;      // running time since the last add
  float stepTimer = 0;     // running time since the last shortening
};

// One frame of the timer: time runs only while `running` and no add is in progress; the
// interval shortens by one step per `stepTime` down to the minimum. True when an add is
// due this frame (the add timer is then back at 0).
bool TimerTick(const TimerSettings& settings, TimerState& state, float dt, bool running, bool addRunning);

// Score steps at which each gimmick is next due; they only grow.
struct GimmickSteps {
  static constexpr int lineBreakScore = 9000;
  static constexpr int aroundBreakScore = 7000;
  static constexpr int colorChangeScore = 5000;
  int addLineBreakScore = lineBreakScore;
  int addAroundBreakScore = aroundBreakScore;
  int addColorChangeScore = colorChangeScore;
};

// Cumulative percentages for one, two and three ring-burst cells.
inline constexpr int aroundBreakTypeRate[3] = {70, 90, 100};

// A gimmick cell of a new pair of rows: row 0 is the new top row (11 cells), row 1 the
// one below it (10 cells).
struct GimmickCell {
  int row = 0;
  int column = 0;
  char token = '7';
  bool operator==(const GimmickCell&) const = default;
};

// At most one gimmick group for the next pair of rows: the first step the score has
// reached wins and only that step moves on. Draws through engine::Random.
std::vector<GimmickCell> ChooseGimmick(int score, GimmickSteps& steps);

}  // namespace CycleBoard
