#pragma once
// Fits a camera to a fixed aspect ratio on any screen: the largest centred area of that
// aspect, with bars on two sides. The component fits its camera when it is enabled and when
// its settings are edited; it does not follow later changes of the screen size.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace Ovrix {

class AdjustAspect final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AdjustAspect)

  static constexpr float Width = 9;
  static constexpr float Height = 16;

  engine::Ref<engine::Camera> target;
  float width = 9;
  float height = 16;
  engine::Vector2 oldScreenSize;

  static void Adjust(engine::Camera* camera, float width, float height);
  static void Adjust(engine::Camera* camera);
  static void Adjust(engine::GameObject* object, float width, float height);
  static void Adjust(engine::GameObject* object);

  // The normalised viewport for a target of W : H on a screen of sw x sh pixels.
  static engine::Rect Viewport(float screenWidth, float screenHeight, float W, float H);

  void OnEnable() override;
  void OnValidate();

 private:
  void Fit();
};

}  // namespace Ovrix
