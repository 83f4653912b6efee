#include "foundation/scene_change.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "foundation/scene_loader.h"

namespace {

template <class Effect>
Effect* CreateEffect(const char* prefab) {
  engine::GameObject* go = engine::Prefabs::Instantiate(prefab);
  if (go == nullptr) return nullptr;
  go->SetActive(false);
  auto* effect = go->GetComponent<Effect>();
  if (effect == nullptr) {
    engine::LogError(std::string("SceneChange: the template ") + prefab + " carries no effect component");
    engine::Destroy(go);
  }
  return effect;
}

}  // namespace

SceneChangeEffect::FadeCanvasGroup* SceneChange::CreateSceneChangeFadeCanvasGroup() {
  return CreateEffect<SceneChangeEffect::FadeCanvasGroup>(SceneChangeEffect::FadeCanvasGroup::kPrefabName);
}

SceneChangeEffect::FadeInOut* SceneChange::CreateSceneChangeFadeInOut() {
  return CreateEffect<SceneChangeEffect::FadeInOut>(SceneChangeEffect::FadeInOut::kPrefabName);
}

void SceneChange::RegisterEffectPrefabs() {
  SceneChangeEffect::FadeCanvasGroup::RegisterPrefab();
  SceneChangeEffect::FadeInOut::RegisterPrefab();
}

void SceneChange::FadeInOut(int i) { SceneLoader::ChangeScene(i, CreateSceneChangeFadeCanvasGroup()); }
void SceneChange::FadeInOut(const std::string& n) { SceneLoader::ChangeScene(n, CreateSceneChangeFadeCanvasGroup()); }
void SceneChange::FadeCanvasGroup(int i) { SceneLoader::ChangeScene(i, CreateSceneChangeFadeCanvasGroup()); }
void SceneChange::FadeCanvasGroup(const std::string& n) {
  SceneLoader::ChangeScene(n, CreateSceneChangeFadeCanvasGroup());
}
void SceneChange::FadeInOutAsync(int i) { SceneLoader::ChangeSceneAsync(i, CreateSceneChangeFadeInOut()); }
void SceneChange::FadeInOutAsync(const std::string& n) {
  SceneLoader::ChangeSceneAsync(n, CreateSceneChangeFadeInOut());
}
void SceneChange::FadeCanvasGroupAsync(int i) { SceneLoader::ChangeSceneAsync(i, CreateSceneChangeFadeInOut()); }
void SceneChange::FadeCanvasGroupAsync(const std::string& n) {
  SceneLoader::ChangeSceneAsync(n, CreateSceneChangeFadeInOut());
}
void SceneChange::FadeIn(int i) { SceneLoader::FirstScene(i, CreateSceneChangeFadeInOut()); }
void SceneChange::FadeIn(const std::string& n) { SceneLoader::FirstScene(n, CreateSceneChangeFadeInOut()); }
void SceneChange::FadeInAsync(int i) { SceneLoader::FirstScene(i, CreateSceneChangeFadeInOut()); }
void SceneChange::FadeInAsync(const std::string& n) { SceneLoader::FirstScene(n, CreateSceneChangeFadeInOut()); }
