#pragma once
// The "StageSelect" scene: the map camera over the selected world's blocks, the trail, the
// touch area that pans and zooms it, the header with the world's name and clear rate, the
// stage sheet and the counters, all wired to one StageSelectManager.

class StageSelectManager;

void BuildStageSelectScene();

// The controller of the scene last built (null before the first build); for tests and
// benchmarks.
StageSelectManager* StageSelectSceneManager();
