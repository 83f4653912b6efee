#pragma once
// The play scene's developer switch (GameController::DebugMode) as foundation reads it.
// The play scene builds on foundation, so foundation cannot reach the controller itself;
// whoever composes the game hands in a reader of the real flag. Without one the switch
// reads false, which is the flag's value in every normal run.

#include <functional>

bool DebugModeOn();
// Replaces the reader; an empty function restores "always off".
void SetDebugModeSource(std::function<bool()> source);
