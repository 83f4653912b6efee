#pragma once
// The play scene's controller. For now it only carries the statics that the start-up,
// the stage data and the server reports share with the play scene.

class GameController {
 public:
  // Never set by the game itself; a developer switch for the frame-rate display, the
  // uncapped stage count and the "debug" report field.
  static inline bool DebugMode = false;
  // Global 1-based stage number to play next.
  static inline int StageNumber = 1;
  // Board kind of the stage being played: 0 normal (rows of 11/10), 1 rotating (21/20).
  static inline int StageType = 0;
};
