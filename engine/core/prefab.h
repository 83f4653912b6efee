#pragma once
// Prefabs by name: registered builders that make an object tree ("SceneChangeEffect/FadeCanvasGroup").
// Instantiating one runs its builder; the tree's Awake/OnEnable run once the builder returns.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;

class Prefabs final {
 public:
  using Builder = std::function<GameObject*(Transform* parent)>;
  static void Register(std::string name, Builder builder);
  static bool Exists(std::string_view name);
  // nullptr and a logged error when no prefab has that name.
  static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
};

}  // namespace engine
