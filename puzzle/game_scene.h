#pragma once
// The "Game" scene: the play camera, the board holder and its template cell, every picture,
// decoration and effect list of the board, the launcher with the loaded shot and its
// preview, the two cats, the header and the play dialogs, all wired to one GameController.

class GameController;

void BuildGameScene();

// The play board as the start-up scene's demo: the same objects as "Game", built into the
// scene being built, with its camera and its canvas switched off so that only the start-up
// scene's own screen shows. To be built before that scene's own objects.
void BuildMainDemoBoard();

// The controller of the scene last built (null before the first build); for tests.
GameController* GameSceneController();
