#pragma once
// The start-up scene "Main" (build index 0): the loading screen with its gauge, the
// MainManager with the shared loading overlay and the frame-rate display.

namespace MainScene {

// The scene builder for the build list.
void Build();

}  // namespace MainScene
