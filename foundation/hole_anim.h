#pragma once
// The tutorials' spotlight: a hole in a dimming image that opens over `m_Time` seconds,
// after which the pointing arrow shows. HoleAnim only feeds the hole's parameters to the
// image's material; the material's drawing decides the look.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

// Named shader parameters of an image, kept on the image's object.
class HoleMaterial final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(HoleMaterial)

  struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vector4&) const = default;
  };

  void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
  void SetVector(std::string_view name, Vector4 value) { vectors_[std::string(name)] = value; }
  // 0 and a zero vector for parameters never set, as a fresh material reads.
  float GetFloat(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  bool HasProperty(std::string_view name) const;

  // The material of an image: the one on its object, or a new one added there.
  static HoleMaterial* Of(engine::Image& image);

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
};

class HoleAnim final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(HoleAnim)

  engine::Vector2 m_Center{0, 0};
  float m_MinSize = 0;
  float m_Size = 1;
  engine::Vector2 m_TextureSize{};
  float m_Time = 0;
  float timer = 0;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::GameObject> arrow;

  void Start() override;
  void Update() override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  HoleMaterial* Material() const;
};
