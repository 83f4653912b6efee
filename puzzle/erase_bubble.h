#pragma once
// One erase record: a cell taken off the board this turn, popped later by the board
// effects one at a time.

#include "engine/core/math.h"

class EraseBubble final {
 public:
  int y = 0;
  int x = 0;
  int bubbleType = 1;
  int subColorType = 0;
  engine::Vector3 effectPosition{};
  // 1: the pop shows no point popup (cells that leave the rotating board's area).
  int textScore = 0;
};
