#pragma once
// The play scene's parts for the score, the star gauge, the stage end and the results: made
// after the scene's shell and wired into its controller and dialogs.

class GameController;

void BuildGameSceneTurnParts(GameController& gc);
