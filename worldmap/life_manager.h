#pragma once
// Lives: the static operations (LifeStock, reached as LifeManager::LifeUse and so on) plus
// the component that runs the recovery catch-up while it lives in a scene: once when it
// starts, again on every resume of the app, and once per frame.

#include "engine/core/component.h"
#include "foundation/life_stock.h"

class LifeManager final : public engine::Behaviour, public LifeStock {
 public:
  ENGINE_CLONEABLE(LifeManager)

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Initialize();
  void LifeCheck();
};
