#include "foundation/debug_behaviours.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "foundation/debug_mode.h"

void DebugObjSelf::Start() { gameObject().SetActive(DebugModeOn()); }

void DebugPosition::Update() { engine::LogInfo(Line(gameObject().name(), transform().position())); }

std::string DebugPosition::Line(const std::string& name, engine::Vector3 position) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", position.x, position.y, position.z);
  return name + " : " + buffer;
}
