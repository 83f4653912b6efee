#include "foundation/scene_loader.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

::SceneLoaderThread* SceneLoader::SceneLoaderThread() {
  if (::SceneLoaderThread* host = sceneLoaderThread.get()) return host;
  engine::GameObject* go = engine::GameObject::Create("SceneLoaderThread");
  engine::DontDestroyOnLoad(go);
  auto* host = go->AddComponent<::SceneLoaderThread>();
  sceneLoaderThread = host;
  return host;
}

bool SceneLoader::IsActive() { return SceneLoaderThread()->IsActive(); }

void SceneLoader::ChangeScene(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent) {
  ::SceneLoaderThread* host = SceneLoaderThread();
  if (host->IsActive()) return;
  if (iSceneLoadEvent == nullptr) {
    engine::SceneManager::LoadScene(sceneBuildIndex);
    return;
  }
  host->ChangeScene(sceneBuildIndex, iSceneLoadEvent);
}

void SceneLoader::ChangeScene(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent) {
  ::SceneLoaderThread* host = SceneLoaderThread();
  if (host->IsActive()) return;
  if (iSceneLoadEvent == nullptr) {
    engine::SceneManager::LoadScene(sceneName);
    return;
  }
  host->ChangeScene(sceneName, iSceneLoadEvent);
}

void SceneLoader::ChangeSceneAsync(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent) {
  ::SceneLoaderThread* host = SceneLoaderThread();
  if (host->IsActive()) return;
  if (iSceneLoadEvent == nullptr) {
    engine::SceneManager::LoadSceneAsync(sceneBuildIndex);
    return;
  }
  host->ChangeSceneAsync(sceneBuildIndex, iSceneLoadEvent);
}

void SceneLoader::ChangeSceneAsync(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent) {
  ::SceneLoaderThread* host = SceneLoaderThread();
  if (host->IsActive()) return;
  if (iSceneLoadEvent == nullptr) {
    engine::SceneManager::LoadSceneAsync(sceneName);
    return;
  }
  host->ChangeSceneAsync(sceneName, iSceneLoadEvent);
}

void SceneLoader::FirstScene(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent) {
  ::SceneLoaderThread* host = SceneLoaderThread();
  if (iSceneLoadEvent == nullptr) {
    engine::SceneManager::LoadScene(sceneBuildIndex);
    return;
  }
  host->FirstScene(sceneBuildIndex, iSceneLoadEvent);
}

void SceneLoader::FirstScene(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent) {
  ::SceneLoaderThread* host = SceneLoaderThread();
  if (iSceneLoadEvent == nullptr) {
    engine::SceneManager::LoadScene(sceneName);
    return;
  }
  host->FirstScene(sceneName, iSceneLoadEvent);
}
