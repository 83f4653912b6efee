#pragma once
// Tells the player, once per run, that the save cannot be written: the store could not be
// opened for writing (a read-only or full disk) or a save failed. Without it the run
// would go on as if all were well and the progress would be gone at the next start.
//
// Lives on an object that survives scene changes (the start-up scene puts it beside the
// manager) and draws its small dialog on a canvas of its own, above every scene.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class SaveFailureNotice final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(SaveFailureNotice)

  // True once the dialog has been shown in this run; it is not shown again.
  static inline bool Shown = false;

  // The dialog while it is up; null before and after.
  engine::Ref<engine::GameObject> dialog;

  void Update() override;

  // The dialog's texts, slot 0 and English.
  static const char* Message(int slot);
  static const char* ButtonText(int slot);

 private:
  void Show();
};
