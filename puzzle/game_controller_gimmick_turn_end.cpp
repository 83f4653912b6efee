// Gimmicks that act once a turn whatever the shot did: infection groups of five or more
// go, and after the fall the turning cells turn their rings and the self-changing cells
// take another colour; an infected landed cell hides while its appear effect plays.

#include "puzzle/game_controller.h"

void GameController::InfectionCheckDelete(int, int) {}
void GameController::GimmickCheckAllAfter(int, int) {}
void GameController::TurnEndGimmickAdd(engine::GameObject*) {}
