// The two targets with rules of their own: growth targets, cleared by a shot of their colour
// next to their ring and growing one hidden cell a turn, and the rotating board's centre,
// freed once nothing touches it.

#include "puzzle/game_controller.h"
#include "puzzle/scene_board.h"

void GameController::ClearGrowthDelete(int, int) {}
void GameController::ClearGrowthNext() {}

bool GameController::ClearRotateCheckSub(const Bubble& b) const {
  SceneBoard board{const_cast<GameController&>(*this)};
  return BoardGimmicks::ClearRotateCheckSub(board, b, b.PositionX, b.PositionY);
}
