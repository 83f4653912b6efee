#pragma once
// What the game composes above its folders: the build list with every scene's own builder,
// and the seams through which the lower folders reach up (the debug switch, the start-up's
// steps). The app and the tests that run the whole start-up use the same two calls.

#include "foundation/scene_list.h"

namespace GameSetup {

// Every scene of the build with its builder; a new scene is one more Set here.
SceneList Scenes();
// Fills the seams; call once before the first scene loads.
void InstallSeams();

}  // namespace GameSetup
