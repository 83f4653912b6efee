#pragma once
// The hidden host of scene changes ("SceneLoaderThread", kept across scene changes). While a
// change runs its object is active and one step of the change runs per frame; between
// changes the object is inactive and every field is cleared.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "foundation/scene_loader_event.h"

class SceneLoaderThread final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(SceneLoaderThread)
  using StepRoutine = void (SceneLoaderThread::*)();

  SceneLoaderThread() : sceneName("") {}

  int sceneBuildIndex = 0;
  // When empty, the change loads by sceneBuildIndex.
  std::string sceneName;
  ISceneLoadEvent* iSceneLoadEvent = nullptr;
  StepRoutine update = nullptr;
  int mode = 0;
  std::shared_ptr<engine::AsyncOperation> asyncOperation;

  bool IsActive() const { return isActive_; }

  void ChangeScene(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent);
  void ChangeScene(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent);
  void ChangeSceneAsync(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent);
  void ChangeSceneAsync(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent);
  void FirstScene(int sceneBuildIndex, ISceneLoadEvent* iSceneLoadEvent);
  void FirstScene(const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent);

  void Initialize(int sceneBuildIndex, const std::string& sceneName, ISceneLoadEvent* iSceneLoadEvent,
                  StepRoutine update);
  void End();

  void Update() override;

  // The three step routines.
  void UpdateChangeScene();
  void UpdateChangeSceneAsync();
  void UpdateFirstScene();

 private:
  void RunStep();
  void LoadTarget();
  // The running change's effect, or null once the effect's object has been destroyed.
  ISceneLoadEvent* Effect() const;
  // An effect destroyed by someone else mid-change: finish the change without it rather
  // than stop with the screen half covered and the loader locked.
  void AbandonEffect();

  bool isActive_ = false;
  bool targetLoaded_ = false;
  // Set when the effect is a component, so that its destruction is noticed.
  engine::Ref<engine::Component> effectOwner_;
  // The frame of the last step, so that the step run by Initialize is not repeated by this
  // frame's Update.
  std::int64_t steppedFrame_ = -1;
};
