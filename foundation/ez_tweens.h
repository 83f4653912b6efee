#pragma once
// Looping tweens of transparency, position, rotation and scale, configured in the scenes.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace EZ {

// Swings the alpha of its targets between startValue and endValue (0..255); the first rise
// starts at 0.
class EZFlash final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(EZFlash)
  engine::Ref<engine::Image> targetImage;
  engine::Ref<engine::Text> targetText;
  engine::Ref<engine::CanvasGroup> targetCanvasGroup;
  engine::Ref<engine::SpriteRenderer> targetSpriteRenderer;
  float startValue = 0;
  float endValue = 255;
  float speed = 1;
  bool wait = false;
  float waitTime = 0.2f;
  static constexpr float ValueMin = 0, ValueMax = 255, SpeedMin = 0.001f, SpeedMax = 1000, SpeedCorrect = 300;

  void OnValidate();
  void Start() override;
  void Update() override;

 private:
  void Apply();
  bool reverse = false;
  float nowValue = 0;
  float waitTimer = 0;
};

// Moves its target to endVec, then back and forth between endVec and startVec.
class EZPosition final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(EZPosition)
  engine::Ref<engine::GameObject> target;
  engine::Vector3 startVec{0, 0, 0};
  engine::Vector3 endVec{0, 10, 0};
  float speed = 1;
  bool wait = false;
  float waitTime = 0.2f;
  static constexpr float SpeedMin = 0.001f, SpeedMax = 1000, SpeedCorrect = 100;

  void OnValidate();
  void Start() override;
  void Update() override;

 private:
  engine::Vector3 targetVec{0, 0, 0};
  bool reverse = false;
  float waitTimer = 0;
};

// Turns its target about its own axes.
class EZRotate final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(EZRotate)
  engine::Ref<engine::GameObject> target;
  engine::Vector3 rotateVec{0, 0, 1};
  float speed = 1;
  static constexpr float ValueMin = -9999, ValueMax = 9999, SpeedMin = 0.001f, SpeedMax = 50, SpeedCorrect = 80;

  void OnValidate();
  void Update() override;
};

// Swings its target's uniform scale between startValue and endValue, starting from 0.
class EZScale final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(EZScale)
  engine::Ref<engine::GameObject> target;
  float startValue = 0;
  float endValue = 1;
  float speed = 1;
  bool wait = false;
  float waitTime = 0.2f;
  static constexpr float ValueMin = -9999, ValueMax = 9999, SpeedMin = 0.001f, SpeedMax = 1000, SpeedCorrect = 1;

  void OnValidate();
  void Start() override;
  void Update() override;

 private:
  void Apply();
  bool reverse = false;
  float nowValue = 0;
  float waitTimer = 0;
};

}  // namespace EZ
