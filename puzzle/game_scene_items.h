#pragma once
// The play scene's items, continue, plus ball and boost-retry parts: the three item buttons
// under the board with their buy dialogs, the colour-change pick, the marked-shot effects,
// the plus-ball dialog, the shop, the continue offer's price and the boost-retry offers on
// both results.

namespace engine {
class Transform;
}
class GameController;

// The buttons, the pick panel and the shot looks: built before the scene's dialogs, which
// draw over them.
void BuildGameSceneItemButtons(GameController& gc, engine::Transform* canvas);
// The dialogs: built after the continue offer and both results, which they complete.
void BuildGameSceneItemDialogs(GameController& gc, engine::Transform* canvas);
