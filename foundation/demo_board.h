#pragma once
// The play scene's demo board inside the start-up scene "Main". The play scene builds on
// foundation, so the start-up scene cannot build the board itself; whoever composes the
// game hands in a builder that adds the board's objects to the scene being built. Without
// one the start-up scene has no demo board.

#include <functional>

// Adds the demo board to the scene being built; nothing when no builder is set.
void BuildDemoBoard();
// Replaces the builder; an empty function removes it.
void SetDemoBoardBuilder(std::function<void()> builder);
