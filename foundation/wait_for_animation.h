#pragma once
// A routine wait that ends once the animator state that was current on a layer when the
// wait was made has played through once, or has been left. A routine that has just started
// an animation waits a frame first, so that the new state is the current one.
//
//   co_await engine::Wait(std::make_shared<WaitForAnimation>(animator, 0));

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class WaitForAnimation final : public engine::CustomYieldInstruction {
 public:
  WaitForAnimation(engine::Animator* animator, int layerNo);

  void Init(engine::Animator* animator, int layerNo, int stateHash);
  bool keepWaiting() override;

  engine::Ref<engine::Animator> m_animator;
  int m_lastStateHash = 0;
  int m_layerNo = 0;
};
