#pragma once
// The scene manager's state, owned by the App.

#include <map>
#include <memory>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/scene.h"

namespace engine {

struct App::SceneState {
  std::vector<SceneEntry> build;
  int active = -1;
  int pending = -1;
  std::vector<std::shared_ptr<AsyncOperation>> async;
  std::map<int, std::function<void(const Scene&, LoadSceneMode)>> hooks;
  int next_hook = 1;
};

}  // namespace engine
