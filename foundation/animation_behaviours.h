#pragma once
// Components that react to the end of an animation or are called from animation events.

#include <functional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

// When its object becomes active: waits for the animator's state on layer 0 to play
// through, then raises its events and hides `activeOffObj` and its own object.
class AnimEndInActive final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AnimEndInActive)

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> activeOffObj;
  std::vector<std::function<void()>> m_events;

  void OnEnable() override;

 private:
  engine::Routine WaitEnd();
};

// Hides its own object once the animation on layer 0 of `anim` has played through.
class AnimationActiveFalseToObject final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AnimationActiveFalseToObject)

  engine::Ref<engine::Animator> anim;
  void Update() override;

 protected:
  engine::AnimatorStateInfo animInfo;
};

// Called from animation events.
class AnimetionActive final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AnimetionActive)
  engine::Ref<engine::GameObject> gameObj;
  void SetActiveOn();
  void SetActiveOff();
};

class AnimetionDestroy final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AnimetionDestroy)
  engine::Ref<engine::GameObject> gameObj;
  void AnimDestroy();
};

class AnimetionEvent final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AnimetionEvent)
  // Back to the title with the fade.
  void TitleScene();
};
