#include "puzzle/cycle_board.h"

#include <algorithm>

#include "engine/core/random.h"

namespace CycleBoard {

bool TimerTick(const TimerSettings& s, TimerState& t, float dt, bool running, bool addRunning) {
  if (running && !addRunning) {
    t.addTimer += dt;
    t.stepTimer += dt;
  }
  if (t.stepTimer >= s.stepTime && t.addTime > s.addTimeMin) {
    t.stepTimer = 0;
    const float step = s.splitCount > 0 ? (s.addTimeMax - s.addTimeMin) / s.splitCount : s.addTimeMax - s.addTimeMin;
    t.addTime = std::max(s.addTimeMin, t.addTime - step);
  }
  if (t.addTimer >= t.addTime) {
    t.addTimer = 0;
    return true;
  }
  return false;
}

namespace {

// A cell anywhere in the new pair of rows.
GimmickCell AnyCell(char token) {
  const int row = engine::Random::Range(0, 2);
  const int column = engine::Random::Range(0, row == 0 ? 11 : 10);
  return {row, column, token};
}

}  // namespace

std::vector<GimmickCell> ChooseGimmick(int score, GimmickSteps& steps) {
  if (score >= steps.addLineBreakScore) {
    steps.addLineBreakScore += GimmickSteps::lineBreakScore;
    return {AnyCell('8')};
  }
  if (score >= steps.addAroundBreakScore) {
    steps.addAroundBreakScore += GimmickSteps::aroundBreakScore;
    const int d = engine::Random::Range(0, aroundBreakTypeRate[2]);
    if (d < aroundBreakTypeRate[0]) return {AnyCell('7')};
    if (d < aroundBreakTypeRate[1]) {
      const int row = engine::Random::Range(0, 2);
      const int c = engine::Random::Range(0, row == 0 ? 10 : 9);
      return {{row, c, '7'}, {row, c + 1, '7'}};
    }
    // The triangle: two side by side in the lower row, one above between them.
    const int c = engine::Random::Range(0, 9);
    return {{1, c, '7'}, {1, c + 1, '7'}, {0, c + 1, '7'}};
  }
  if (score >= steps.addColorChangeScore) {
    steps.addColorChangeScore += GimmickSteps::colorChangeScore;
    return {AnyCell('9')};
  }
  return {};
}

}  // namespace CycleBoard
