#include "puzzle/laser_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

void LaserManager::Awake() {
  // The templates are only copied, never shown themselves.
  for (const auto& l : lasers) {
    if (engine::GameObject* g = l.get()) g->SetActive(false);
  }
}

bool LaserManager::ChangeLaserType(int type) {
  if (type == nowType) return false;
  nowType = type;
  if (engine::GameObject* parent = laserParent.get()) {
    for (engine::Transform* child : parent->transform().children()) engine::Destroy(&child->gameObject());
  }
  for (size_t i = 0; i < laserTypes.size(); ++i) {
    engine::GameObject* g = laserTypes[i].get();
    if (g == nullptr) continue;
    if (static_cast<int>(i) != nowType) {
      if (g->activeSelf()) g->SetActive(false);
    } else if (!g->activeSelf()) {
      g->SetActive(true);
    }
  }
  return true;
}

engine::GameObject* LaserManager::NowSelectLaser() const {
  if (nowType < 0 || nowType >= static_cast<int>(lasers.size())) {
    engine::LogError("LaserManager: no segment template for style " + std::to_string(nowType));
    return nullptr;
  }
  return lasers[static_cast<size_t>(nowType)].get();
}

void LaserManager::SetActive(bool active) {
  if (nowType < 0 || nowType >= static_cast<int>(laserTypes.size())) return;
  engine::GameObject* g = laserTypes[static_cast<size_t>(nowType)].get();
  if (g != nullptr && g->activeSelf() != active) g->SetActive(active);
}

bool LaserManager::GetActive() const {
  if (nowType < 0 || nowType >= static_cast<int>(laserTypes.size())) return false;
  const engine::GameObject* g = laserTypes[static_cast<size_t>(nowType)].get();
  return g != nullptr && g->activeSelf();
}
