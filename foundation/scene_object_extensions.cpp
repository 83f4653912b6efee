#include "foundation/scene_object_extensions.h"

#include <string>

#include "engine/core/prefab.h"
#include "engine/render/sprite_renderer.h"

namespace Ovrix {

engine::GameObject* SceneObjectExtensions::CreateFromResources(std::string_view name) {
  return engine::Prefabs::Instantiate(name);
}

void SceneObjectExtensions::Destroy(engine::GameObject* obj, float delay) {
  if (obj == nullptr || obj->destroyed()) return;
  obj->SetActive(false);
  obj->name(std::string(DestroyedName));
  engine::Transform& t = obj->transform();
  t.SetParent(nullptr, false);
  t.localScale({0, 0, 0});
  t.localPosition({0, 0, 0});
  // Drop the picture now so nothing of it is drawn or kept alive until the destruction.
  if (auto* renderer = obj->GetComponent<engine::SpriteRenderer>()) renderer->sprite(nullptr);
  engine::Destroy(obj, delay);
}

engine::GameObject* SceneObjectExtensions::Clone(const engine::GameObject* obj, std::optional<bool> active,
                                                 engine::Transform* parent) {
  if (obj == nullptr) return nullptr;
  engine::Transform* under = parent != nullptr ? parent : obj->transform().parent();
  engine::GameObject* copy = engine::Instantiate(obj, under, false);
  if (copy == nullptr) return nullptr;
  copy->name(obj->name());
  engine::Transform& t = copy->transform();
  const engine::Transform& source = obj->transform();
  t.localPosition(source.localPosition());
  t.localScale(source.localScale());
  t.localRotation(source.localRotation());
  if (active.has_value()) copy->SetActive(*active);
  return copy;
}

}  // namespace Ovrix
