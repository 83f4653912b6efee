#pragma once
// The look of a self-changing cell. The resting instance (Normal) sits on the cell and
// tints its ring in the cell's colour; when the cell takes another colour a running
// instance (Change) is made beside it: the ring's tint blends from the old colour to the
// new one in 0.4 s while the old colour's ball, laid over the cell, fades out; after at
// least 0.9 s it runs its end action (the resting instance shows again) and goes.

#include <array>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace engine {
class SpriteRenderer;
}

class ChangeColorMyselfEffect final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ChangeColorMyselfEffect)

  enum class EffectType : int { Normal = 0, Change = 1 };
  // Colour - 1. Light blue can reach the board (repainted or grown cells), so a cell may
  // draw it too; it has a tint of its own rather than reading past the table.
  enum class ColorType : int { Green = 0, Yellow = 1, Red = 2, Purple = 3, Blue = 4, LightBlue = 5 };
  static constexpr int kColorCount = 6;

  // The colour type of a cell colour (1..6); anything else is logged and read as green.
  static ColorType FromColour(int colour);
  // A colour type's tint, 0..1 per channel, alpha 1.
  engine::Color Tint(ColorType c) const;

  void Initialize(ColorType now, ColorType next, engine::SpritePtr ballSprite, std::function<void()> action);
  void StartSet();
  void Update() override;
  void RemapReferences(const engine::CloneMap& map) override;

  EffectType effectType = EffectType::Normal;  // scene
  ColorType colorTypeNow = ColorType::Green;
  ColorType colorTypeNext = ColorType::Green;
  // Tints in 0..255 units.
  std::array<engine::Color, kColorCount> colorArray = {
      engine::Color(95, 200, 0, 1),   engine::Color(255, 185, 0, 1),  engine::Color(235, 25, 25, 1),
      engine::Color(190, 20, 255, 1), engine::Color(30, 120, 255, 1), engine::Color(55, 207, 224, 1)};
  engine::Ref<engine::SpriteRenderer> myImage;    // the tinted picture (scene)
  engine::Ref<engine::SpriteRenderer> ballImage;  // the old colour's ball laid over the cell (scene)
  float speed = 5;
  float limit = 0.9f;  // shortest life of a change, seconds
  float par = 255;     // 0..255 units to tint values
  std::function<void()> endAction;

  engine::Color nc{};
  engine::Vector3 nowVec{};
  engine::Vector3 endVec{};
  float maxDist = 0;
  float time = 0;
  bool startFlg = false;

 private:
  void ApplyTint();
  bool ended_ = false;
};
