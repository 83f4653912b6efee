#pragma once
// The play scene's developer switch (GameController::DebugMode) as the folders below the play
// scene read it (foundation, the stage table, the server reports). They cannot reach the
// controller itself; whoever composes the game hands in a reader of the real flag
// (app/game_setup.cpp). Without one the switch reads false, which is the flag's value in
// every normal run.

#include <functional>

bool DebugModeOn();
// Replaces the reader; an empty function restores "always off".
void SetDebugModeSource(std::function<bool()> source);
