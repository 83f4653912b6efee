#pragma once
// Object shortcuts of the library: make an object from a prefab by name, take an object
// down at once (hidden, detached, shrunk, its picture dropped) before its destruction, and
// copy an object in place under a parent.

#include <optional>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace Ovrix {

class SceneObjectExtensions final {
 public:
  SceneObjectExtensions() = delete;

  // The name given to an object that Destroy is taking down.
  static constexpr std::string_view DestroyedName = "___Destroyed";

  // A new object from the prefab of that name; null (and a logged error) when there is none.
  static engine::GameObject* CreateFromResources(std::string_view name);

  // Nothing for a missing object. Otherwise it disappears at once and is destroyed after
  // `delay` seconds of game time.
  static void Destroy(engine::GameObject* obj, float delay = 0);

  // A copy named as the source, under `parent` (or the source's parent), with the source's
  // local position, rotation and scale; active as `active` says, else as the source is.
  static engine::GameObject* Clone(const engine::GameObject* obj, std::optional<bool> active = std::nullopt,
                                   engine::Transform* parent = nullptr);

  // The component T on such a copy; null when the source is missing or the copy has none.
  template <class T>
  static T* Clone(const engine::GameObject* obj, std::optional<bool> active = std::nullopt,
                  engine::Transform* parent = nullptr) {
    engine::GameObject* copy = Clone(obj, active, parent);
    return copy == nullptr ? nullptr : copy->GetComponent<T>();
  }
};

}  // namespace Ovrix
