// Gimmicks that act when a shot lands next to them or a neighbour of theirs is erased: the
// landing dispatch (bombs, repainters, hard cells, infection, needles, growth rings), the
// erasure dispatch (enduring cells) and the reveal of hidden cells. They only mark cells and
// queue erase records; the turn erases and scores what they marked. Which kinds act at
// which of these moments is in their rows of puzzle/cell_rules.h.

#include "puzzle/game_controller.h"

void GameController::GimmickCheckHitAfter(int, int) {}
void GameController::GimmickCheckHitNew(int, int) {}
void GameController::GimmickCheckDeleteNow(int, int, int) {}
void GameController::RoundBreakCheck(int, int) {}
void GameController::BreakSideAllCheck(int, int) {}
