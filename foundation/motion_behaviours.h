#pragma once
// Components that move or hold their object every frame.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

// A strip wider than the view that scrolls sideways without end: it moves by `speed` each
// frame and jumps back to the far side once it has passed `max`.
class ScrollBack final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ScrollBack)

  float speed = 0.1f;
  float max = 450;
  float min = -450;
  engine::Ref<engine::RectTransform> myRect;

  void Update() override;
};

// Holds the object's world rotation whatever its parent does.
class RotateStop final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(RotateStop)

  engine::Vector3 vec;
  bool zero = false;

  void SetZero();
  void Start() override;
  void Update() override { Hold(); }
  void LateUpdate() override { Hold(); }
  void FixedUpdate() override { Hold(); }

 private:
  void Hold();
};

namespace VuvuDed {

// Spins its object about `upVec` at `rotationSpeed` degrees a second.
class Rotator final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(Rotator)

  float rotationSpeed = 55;
  engine::Vector3 upVec{0, 1, 0};

  void Update() override;
};

}  // namespace VuvuDed

// Deactivates its object `timer` seconds after each activation.
class TimerActiveFalseObject final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(TimerActiveFalseObject)

  float timer = 1;
  float nowTimer = 1;

  void OnEnable() override { nowTimer = timer; }
  void Update() override;
};

// Destroys its object once `timer` seconds of active time have passed.
class TimerDestroyObject final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(TimerDestroyObject)

  float timer = 1;

  void Update() override;
};
