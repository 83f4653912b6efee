#pragma once
// The cycle board's pots in the play scene: five pots under the launcher that catch the
// falling bubbles, with the boiling sound's keeper.

class GameController;

void BuildCyclePots(GameController& gc);
