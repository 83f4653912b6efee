#pragma once
// The cycle board's pots in the play scene: five pots under the launcher that catch the
// falling bubbles, with the boiling sound's keeper; and the cycle board's own words on the
// continue offer.

namespace engine {
class Transform;
}  // namespace engine

class GameController;

void BuildCyclePots(GameController& gc);
// The continue offer and its notice say what a continue does on the cycle board (the board
// goes back up) in place of the stage's five more moves; call once both are built.
void BuildCycleContinueTexts(GameController& gc);
// The end of a cycle game: its score, the rewards won (or the empty panel) and the ways on,
// another game or back to the map; the cycle's page after the result stands over it.
void BuildCycleResult(GameController& gc, engine::Transform* canvas);
