#pragma once
// Sparkles: every few moments a copy of the template appears at a random place inside the
// generator's rectangle, at a random size and colour. The copies remove themselves (their
// template carries a timer).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class CompleteEffectGenerator final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(CompleteEffectGenerator)

  engine::Ref<engine::Image> effectOrigin;
  engine::Ref<engine::RectTransform> effectOriginTransform;
  engine::Ref<engine::RectTransform> myTransform;
  float scaleRandMin = 0.3f;
  float scaleRandMax = 1;
  float generateTimeMin = 0.2f;
  float generateTimeMax = 0.2f;
  float generateTime = 0.2f;
  float timer = 0;
  bool gradation = false;
  std::vector<engine::Color> colorList;

  void Start() override;
  void Update() override;
};
