#pragma once
// A sprite flip-book on real (unscaled) time, with optional random pauses between runs,
// per-sprite times and an alpha curve over the run.

#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

class SpriteChangeAnimation final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(SpriteChangeAnimation)

  enum class LoopType { None = 0, Loop = 1, EndHide = 2, EndDestroy = 3 };

  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  LoopType loopType = LoopType::None;
  float intervalTime = 0.1f;
  float randomCoolTimeMin = 0;
  float randomCoolTimeMax = 0;
  std::vector<engine::SpritePtr> spriteList;
  float interval = 0;
  int spriteCount = 0;
  float randomCool = 0;
  bool timerSeparate = false;
  std::vector<float> timerList;
  bool alpha = false;
  engine::AnimationCurve alphaCurve;
  float alphaTimeNow = 0;
  float alphaTimeMax = 0;

  // Fills an empty renderer from the object and gives timerList one time per sprite.
  void OnValidate();
  void Start() override;
  void Update() override;

 private:
  // The time of sprite `index`: its own with timerSeparate (intervalTime when the list is
  // short of it), else intervalTime.
  float TimeOf(int index) const;
};
