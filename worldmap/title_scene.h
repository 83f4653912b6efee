#pragma once
// The "Title" scene: the game's name over its picture, the control that leads to the world
// map, the exit dialog the back key toggles, and the debug controls (shown in debug mode
// only), all wired to one TitleManager.

class TitleManager;

void BuildTitleScene();

// The manager of the scene last built (null before the first build); for tests.
TitleManager* TitleSceneManager();
