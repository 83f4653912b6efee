// The two targets with rules of their own: growth targets, cleared by a shot of their colour
// next to their ring and growing one hidden cell a turn, and the rotating board's centre,
// freed once nothing touches it.

#include "puzzle/game_controller.h"

void GameController::ClearGrowthNext() {}
bool GameController::ClearRotateCheckSub(const Bubble&) const { return false; }
