#pragma once
// The "Game" scene: the play camera, the board holder and its template cell, every picture,
// decoration and effect list of the board, the launcher with the loaded shot and its
// preview, the two cats, the header and the play dialogs, all wired to one GameController.

class GameController;

void BuildGameScene();

// The controller of the scene last built (null before the first build); for tests.
GameController* GameSceneController();
