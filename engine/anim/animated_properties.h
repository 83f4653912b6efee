#pragma once
// What clips can key besides the transform and the active flag: float properties of
// components, registered by a type name and a property name ("SpriteRenderer", "color.a").
// The drawing and UI parts register theirs, so this part needs no knowledge of them:
//
//   engine::AnimatedProperties::Register<SpriteRenderer>("SpriteRenderer", "color.a",
//       [](SpriteRenderer& r, float a) { auto c = r.color(); c.a = a; r.color(c); },
//       [](const SpriteRenderer& r) { return r.color().a; });
//   engine::AnimatedProperties::RegisterColor<Image>("Image", get, set);  // color.r/g/b/a
//
// The table is filled at start-up and read while animating; it holds no objects.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

class AnimatedProperties final {
 public:
  using Setter = std::function<bool(GameObject&, float)>;           // false: no such component
  using Getter = std::function<std::optional<float>(GameObject&)>;

  static void RegisterRaw(std::string type, std::string property, Setter set, Getter get);

  template <class T>
  static void Register(std::string type, std::string property, std::function<void(T&, float)> set,
                       std::function<float(const T&)> get) {
    RegisterRaw(
        std::move(type), std::move(property),
        [set = std::move(set)](GameObject& go, float v) {
          T* c = go.GetComponent<T>();
          if (c == nullptr) return false;
          set(*c, v);
          return true;
        },
        [get = std::move(get)](GameObject& go) -> std::optional<float> {
          T* c = go.GetComponent<T>();
          if (c == nullptr) return std::nullopt;
          return get(*c);
        });
  }

  // Registers "color.r", "color.g", "color.b" and "color.a" of a component with a colour.
  template <class T>
  static void RegisterColor(const std::string& type, std::function<Color(const T&)> get,
                            std::function<void(T&, Color)> set) {
    static constexpr const char* kNames[] = {"color.r", "color.g", "color.b", "color.a"};
    for (int i = 0; i < 4; ++i) {
      Register<T>(
          type, kNames[i],
          [get, set, i](T& c, float v) {
            Color col = get(c);
            (i == 0 ? col.r : i == 1 ? col.g : i == 2 ? col.b : col.a) = v;
            set(c, col);
          },
          [get, i](const T& c) {
            const Color col = get(c);
            return i == 0 ? col.r : i == 1 ? col.g : i == 2 ? col.b : col.a;
          });
    }
  }

  // nullptr when nothing is registered under that pair.
  static const Setter* FindSetter(std::string_view type, std::string_view property);
  static const Getter* FindGetter(std::string_view type, std::string_view property);
};

}  // namespace engine
