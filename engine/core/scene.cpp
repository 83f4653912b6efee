#include "engine/core/scene.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_state.h"

namespace engine {
namespace {

App::SceneState& S() { return App::Current().scenes(); }

bool ValidIndex(int i) { return i >= 0 && i < static_cast<int>(S().build.size()); }

}  // namespace

int App::current_scene_index() const { return scene_state_->active; }

void SceneManager::SetBuildList(std::vector<SceneEntry> scenes) { S().build = std::move(scenes); }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().build.size()); }

int SceneManager::BuildIndexOf(std::string_view name) {
  const auto& b = S().build;
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string SceneManager::NameOf(int build_index) {
  return ValidIndex(build_index) ? S().build[static_cast<size_t>(build_index)].name : std::string();
}

void SceneManager::LoadScene(int build_index) {
  if (!ValidIndex(build_index)) {
    LogError("LoadScene: no scene with build index " + std::to_string(build_index));
    return;
  }
  S().pending = build_index;
}

void SceneManager::LoadScene(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    LogError("LoadScene: no scene named '" + std::string(name) + "' in the build list");
    return;
  }
  LoadScene(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int build_index) {
  auto op = std::make_shared<AsyncOperation>();
  if (!ValidIndex(build_index)) {
    LogError("LoadSceneAsync: no scene with build index " + std::to_string(build_index));
    op->done_ = true;
    return op;
  }
  op->target_ = build_index;
  S().async.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    LogError("LoadSceneAsync: no scene named '" + std::string(name) + "' in the build list");
    auto op = std::make_shared<AsyncOperation>();
    op->done_ = true;
    return op;
  }
  return LoadSceneAsync(i);
}

Scene SceneManager::GetActiveScene() {
  int a = S().active;
  return Scene{a, NameOf(a)};
}

int SceneManager::AddSceneLoadedHook(std::function<void(const Scene&, LoadSceneMode)> hook) {
  int id = S().next_hook++;
  S().hooks[id] = std::move(hook);
  return id;
}

void SceneManager::RemoveSceneLoadedHook(int id) { S().hooks.erase(id); }

void SceneManager::Advance() {
  auto& s = S();
  // Only the oldest asynchronous load moves; the others wait their turn.
  if (s.async.empty()) return;
  auto& op = s.async.front();
  if (op->progress_ < 0.9f) {
    op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
  } else if (op->allowSceneActivation && s.pending < 0) {
    s.pending = op->target_;
  }
}

bool SceneManager::LoadPending() { return S().pending >= 0; }

void SceneManager::PerformPendingLoad() {
  App& app = App::Current();
  auto& s = S();
  int target = s.pending;
  s.pending = -1;
  if (!ValidIndex(target)) return;
  app.UnloadSceneObjects();
  s.active = target;
  const SceneEntry& entry = s.build[static_cast<size_t>(target)];
  {
    App::AwakeBatch batch;
    try {
      if (entry.build) entry.build();
    } catch (const std::exception& e) {
      LogError("building scene '" + entry.name + "' failed: " + e.what());
    }
  }
  if (!s.async.empty() && s.async.front()->target_ == target && s.async.front()->progress_ >= 0.9f) {
    s.async.front()->progress_ = 1.0f;
    s.async.front()->done_ = true;
    s.async.erase(s.async.begin());
  }
  Scene scene{target, entry.name};
  auto hooks = s.hooks;  // a hook may add or remove hooks
  for (auto& [id, hook] : hooks) {
    try {
      hook(scene, LoadSceneMode::Single);
    } catch (const std::exception& e) {
      LogError(std::string("exception in a scene-loaded hook: ") + e.what());
    }
  }
}

void SceneManager::Reset() {
  auto& s = S();
  s.pending = -1;
  s.async.clear();
}

}  // namespace engine
