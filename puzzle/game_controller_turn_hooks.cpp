// The turn's calls into pieces of the play that are built later: the cat's landing
// animation and the idle hint.
// Until a piece lands these do nothing, so the turn keeps its exact order (each piece
// replaces its function here when it lands). The gimmicks have files of their own:
// game_controller_gimmick_landing.cpp, game_controller_gimmick_turn_end.cpp and
// game_controller_growth.cpp; the pops and falls play out in game_controller_effects.cpp; the
// items are in game_controller_items.cpp.

#include "puzzle/game_controller.h"

void GameController::AnimationSet(int, int) {}
void GameController::GuideReset() {}
