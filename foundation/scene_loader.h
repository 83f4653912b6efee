#pragma once
// Decides whether a scene change may start and hands it to the host component, which is
// made on first use. A change requested while another runs is dropped without a message.

#include <string>

#include "engine/core/object.h"
#include "foundation/scene_loader_event.h"
#include "foundation/scene_loader_thread.h"

class SceneLoader final {
 public:
  SceneLoader() = delete;

  static inline engine::Ref<::SceneLoaderThread> sceneLoaderThread;

  // The host component, made (object "SceneLoaderThread", kept across scene changes) when
  // it has never been made or has been destroyed.
  static ::SceneLoaderThread* SceneLoaderThread();
  static bool IsActive();

  // Without an effect the target loads at once and the loader stays free.
  static void ChangeScene(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent);
  static void ChangeScene(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent);
  static void ChangeSceneAsync(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent);
  static void ChangeSceneAsync(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent);
  // Does not look at IsActive: callers start it only when no change runs.
  static void FirstScene(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent);
  static void FirstScene(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent);
};
