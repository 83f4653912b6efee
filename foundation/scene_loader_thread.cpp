#include "foundation/scene_loader_thread.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

void SceneLoaderThread::ChangeScene(int index, ISceneLoadEvent* effect) {
  Initialize(index, "", effect, &SceneLoaderThread::UpdateChangeScene);
}

void SceneLoaderThread::ChangeScene(const std::string& name, ISceneLoadEvent* effect) {
  Initialize(0, name, effect, &SceneLoaderThread::UpdateChangeScene);
}

void SceneLoaderThread::ChangeSceneAsync(int index, ISceneLoadEvent* effect) {
  Initialize(index, "", effect, &SceneLoaderThread::UpdateChangeSceneAsync);
}

void SceneLoaderThread::ChangeSceneAsync(const std::string& name, ISceneLoadEvent* effect) {
  Initialize(0, name, effect, &SceneLoaderThread::UpdateChangeSceneAsync);
}

void SceneLoaderThread::FirstScene(int index, ISceneLoadEvent* effect) {
  Initialize(index, "", effect, &SceneLoaderThread::UpdateFirstScene);
}

void SceneLoaderThread::FirstScene(const std::string& name, ISceneLoadEvent* effect) {
  Initialize(0, name, effect, &SceneLoaderThread::UpdateFirstScene);
}

void SceneLoaderThread::Initialize(int index, const std::string& name, ISceneLoadEvent* effect,
                                   StepRoutine step) {
  sceneBuildIndex = index;
  sceneName = name;
  iSceneLoadEvent = effect;
  effectOwner_ = dynamic_cast<engine::Component*>(effect);
  targetLoaded_ = false;
  isActive_ = true;
  update = step;
  gameObject().SetActive(true);
  mode = 0;
  RunStep();
}

void SceneLoaderThread::End() {
  sceneBuildIndex = 0;
  sceneName.clear();
  iSceneLoadEvent = nullptr;
  effectOwner_.reset();
  mode = 0;
  asyncOperation = nullptr;
  gameObject().SetActive(false);
  isActive_ = false;
}

void SceneLoaderThread::Update() {
  if (update == nullptr || !isActive_) return;
  if (steppedFrame_ == engine::Time::frameCount()) return;
  RunStep();
}

void SceneLoaderThread::RunStep() {
  steppedFrame_ = engine::Time::frameCount();
  (this->*update)();
}

ISceneLoadEvent* SceneLoaderThread::Effect() const {
  if (iSceneLoadEvent == nullptr) return nullptr;
  if (effectOwner_.was_set() && !effectOwner_) return nullptr;
  return iSceneLoadEvent;
}

void SceneLoaderThread::LoadTarget() {
  targetLoaded_ = true;
  if (!sceneName.empty()) {
    engine::SceneManager::LoadScene(sceneName);
  } else {
    engine::SceneManager::LoadScene(sceneBuildIndex);
  }
}

void SceneLoaderThread::AbandonEffect() {
  engine::LogError("SceneLoaderThread: the scene change effect is missing; the change ends without it");
  if (asyncOperation) {
    asyncOperation->allowSceneActivation = true;
  } else if (!targetLoaded_) {
    LoadTarget();
  }
  End();
}

void SceneLoaderThread::UpdateChangeScene() {
  ISceneLoadEvent* effect = Effect();
  if (effect == nullptr) {
    AbandonEffect();
    return;
  }
  switch (mode) {
    case 0:
      effect->LoadStart();
      ++mode;
      break;
    case 1:
      // The new scene loads in the frame the cover becomes full.
      if (effect->LoadEffectOut()) {
        LoadTarget();
        ++mode;
      }
      break;
    case 2:
      if (effect->LoadEffectIdle()) ++mode;
      break;
    case 3:
      if (effect->LoadEffectIn()) ++mode;
      break;
    default:
      effect->LoadEnd();
      End();
      break;
  }
}

void SceneLoaderThread::UpdateChangeSceneAsync() {
  ISceneLoadEvent* effect = Effect();
  if (effect == nullptr) {
    AbandonEffect();
    return;
  }
  switch (mode) {
    case 0:
      asyncOperation = !sceneName.empty() ? engine::SceneManager::LoadSceneAsync(sceneName)
                                          : engine::SceneManager::LoadSceneAsync(sceneBuildIndex);
      targetLoaded_ = true;
      if (asyncOperation) asyncOperation->allowSceneActivation = false;
      effect->LoadStart();
      ++mode;
      break;
    case 1:
      if (effect->LoadEffectOut()) ++mode;
      break;
    case 2:
      effect->LoadEffectIdle();
      // A load that cannot happen (unknown target) is done at once without progress; it
      // must not hold the change here for ever.
      if (!asyncOperation || asyncOperation->progress() >= 0.9f || asyncOperation->isDone()) {
        if (asyncOperation) asyncOperation->allowSceneActivation = true;
        ++mode;
      }
      break;
    case 3:
      effect->LoadEffectIdle();
      if (!asyncOperation || asyncOperation->isDone()) ++mode;
      break;
    case 4:
      if (effect->LoadEffectIn()) ++mode;
      break;
    default:
      effect->LoadEnd();
      End();
      break;
  }
}

void SceneLoaderThread::UpdateFirstScene() {
  ISceneLoadEvent* effect = Effect();
  if (effect == nullptr) {
    AbandonEffect();
    return;
  }
  switch (mode) {
    case 0:
      effect->LoadFirst();
      LoadTarget();
      ++mode;
      break;
    case 1:
      if (effect->LoadEffectIn()) ++mode;
      break;
    default:
      effect->LoadEnd();
      End();
      break;
  }
}
