#pragma once
// The "Title" scene: the game's name over its picture, the control that leads to the world
// map, the exit dialog the back key toggles, and the debug controls (shown in debug mode
// only), all wired to one TitleManager.

class TitleManager;

void BuildTitleScene();

// Starts rasterising the title's full-screen picture off the frame loop (the start-up calls
// it while its gauge climbs), so that the title's first frame does not stall on it.
void PrefetchTitleArt();

// The manager of the scene last built (null before the first build); for tests.
TitleManager* TitleSceneManager();
