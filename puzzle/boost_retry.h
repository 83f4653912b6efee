#pragma once
// The boost-retry offer on a result: its button plays a rewarded video through the app's
// video wrapper, and the reward is handled by the play on the next frame.

#include "engine/core/component.h"
#include "engine/core/object.h"

class GameController;

class BoostRetry final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(BoostRetry)

  engine::Ref<GameController> gameController;  // set by the scene
  // The video's reward has arrived and waits for the next frame.
  bool videoShown = false;

  void VideoShow();
  void GetItem();
  void Update() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(gameController); }
};
