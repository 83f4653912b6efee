#pragma once
// The title scene's manager: when the title starts it marks the first-play progress, lets
// the back key open and close the exit dialog, starts the map music and shows the debug
// controls in debug mode. Its two public operations are bound to controls of the scene.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class TitleManager final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(TitleManager)

  // Set by the scene.
  engine::Ref<engine::GameObject> GameEscapeDialog;
  engine::Ref<engine::GameObject> debugObject;

  void Start() override;

  // Straight into the play scene with whatever stage the statics hold.
  void GameSceneDirectButton();
  void MeTestButton();

  // What the back key does on the title: shows the dialog when hidden, hides it when shown.
  static void ToggleDialog(engine::GameObject* dialog);

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(GameEscapeDialog);
    map.Remap(debugObject);
  }
};
