#pragma once
// The play scene's start dialog with its target panels, the tutorial pages with their
// spotlight, the free-item panels and the first play's guidance.

class GameController;
namespace engine {
class Transform;
}  // namespace engine

void BuildStartDialogAndTutorials(GameController& gc, engine::Transform* canvas);
