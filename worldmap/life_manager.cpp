#include "worldmap/life_manager.h"

void LifeManager::Start() { Initialize(); }

void LifeManager::Update() { LifeCheck(); }

void LifeManager::OnApplicationPause(bool paused) {
  // A long pause is caught up at once on return, before the next frame's check.
  if (!paused) Initialize();
}

void LifeManager::Initialize() { InitializeLives(); }

void LifeManager::LifeCheck() { CatchUpLives(); }
