#pragma once
// The exit dialog's scene content: the dimming filter, the rounded frame with its title
// ribbon and question, the quit and cancel buttons and the server-given link button between
// them. The title scene places it under its canvas and toggles it with the back key.

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

class ExitDialogView final {
 public:
  ExitDialogView() = delete;

  // Builds the dialog under `canvas`, inactive, as "GameEscapeDialog" with an ExitDialog
  // and a DialogOpenClose on it.
  static engine::GameObject* Create(engine::Transform* canvas);
  // The title's back-key handler: shows the dialog when it is hidden, hides it when shown.
  static void Toggle(engine::GameObject* dialog);
};
